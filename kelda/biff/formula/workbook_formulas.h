#pragma once
// Formula text from what a workbook kept: the context that answers the tokens'
// references from the workbook's formula links, and the renderer the reader installs
// in the model.
#include "kelda/biff/formula/context.h"
#include "kelda/model/formula_links.h"
#include "kelda/model/formula_renderer.h"

namespace kelda::biff::formula {

class WorkbookContext final : public FormulaContext {
 public:
  explicit WorkbookContext(const FormulaLinks& links) : links_(links) {}
  SheetSpan xti(uint16_t ixti) const override;
  SheetSpan externSheet(int16_t index, uint16_t firstTab, uint16_t lastTab) const override;
  std::optional<NameText> definedName(uint32_t index) const override;
  std::optional<NameText> externalName(int32_t sheetRef, uint32_t index) const override;
  std::u16string text8(std::span<const uint8_t> bytes) const override;

 private:
  std::u16string tab(uint16_t i) const;
  const FormulaLinks& links_;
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
