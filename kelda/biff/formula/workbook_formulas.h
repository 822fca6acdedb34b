#pragma once
// Formula text from what a workbook kept: the context that answers the tokens'
// references from the workbook's formula links, and the renderer the reader installs
// in the model.
#include <vector>

#include "kelda/biff/formula/context.h"
#include "kelda/model/formula_links.h"
#include "kelda/model/formula_renderer.h"

namespace kelda::biff::formula {

// Built on the links alone, sheets have the names they were read with; built on the
// workbook, they are the sheets as they are now (renamed, moved, or removed: #REF!), found
// when a reference needs them: at once when a sheet is still at its place, else all of
// them once for the formula.
class WorkbookContext final : public FormulaContext {
 public:
  explicit WorkbookContext(const FormulaLinks& links) : links_(links) {}
  explicit WorkbookContext(const CXLSReadWrite& book);
  SheetSpan xti(uint16_t ixti) const override;
  SheetSpan externSheet(int16_t index, uint16_t firstTab, uint16_t lastTab) const override;
  std::optional<NameText> definedName(uint32_t index) const override;
  std::optional<NameText> externalName(int32_t sheetRef, uint32_t index) const override;
  std::u16string text8(std::span<const uint8_t> bytes) const override;

 private:
  // The sheets of tabs first..last (in links.tabs order).
  SheetSpan ownSheets(uint16_t first, uint16_t last) const;
  // The name of the sheet of a tab, now; empty for a removed one.
  std::u16string tab(uint16_t i) const;
  // The position now of a tab's sheet, -1 for a removed one.
  int32_t positionOf(uint16_t tab) const;

  const FormulaLinks& links_;
  const CXLSReadWrite* book_ = nullptr;
  mutable std::vector<int32_t> now_;
  mutable bool found_ = false;
};

}  // namespace kelda::biff::formula

namespace kelda::biff {

// The formula of a cell as the renderer gives it; `spaces` off leaves out the blanks and
// line breaks recorded in the tokens.
FormulaText cellFormulaText(const CXLSReadWrite& book, const SheetFormulas& sheet, uint16_t row,
                            uint8_t col, FormulaStyle style, bool spaces);

// The renderer of the formulas read from BIFF files.
const FormulaRenderer& workbookFormulaRenderer();

}  // namespace kelda::biff
