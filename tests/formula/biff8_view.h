#pragma once
// A workbook being written as BIFF8, as far as its formulas see it: it hands out EXTERNSHEET
// entries, SUPBOOKs and names as a writer does, and keeps them as formula links, so that the
// tokens translated for it can be read back by the decompiler and compared with the original.
#include <map>

#include "kelda/biff/formula/translate.h"

namespace kelda::test {

class Biff8View final : public biff::formula::TranslationTarget {
 public:
  // Defined names keep their indexes; sheets keep their positions.
  explicit Biff8View(const FormulaLinks& read);

  std::optional<uint16_t> ownSheets(uint16_t first, uint16_t last) override;
  std::optional<uint16_t> externalSheets(std::u16string_view book, std::u16string_view first,
                                         std::u16string_view last) override;
  std::optional<uint16_t> definedName(uint16_t index) override;
  std::optional<std::pair<uint16_t, uint16_t>> externalName(int32_t readSheetRef,
                                                            uint16_t index) override;

  const FormulaLinks& links() const { return view_; }

 private:
  uint16_t entry(uint16_t book, uint16_t first, uint16_t last);
  uint16_t sheetOf(ExternalBook& book, std::u16string_view name);
  // The written SUPBOOK holding the names of a read SUPBOOK (BIFF8) or EXTERNSHEET (BIFF5).
  uint16_t namesBook(int64_t readKey, ExternalBook copy);

  const FormulaLinks& read_;
  FormulaLinks view_;
  std::map<int64_t, uint16_t> namesBooks_;
};

}  // namespace kelda::test
