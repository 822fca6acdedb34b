#pragma once
// The workbook records the written formulas refer to, made from what was read and from the
// workbook as it is now: one SUPBOOK per document (this workbook with its sheet count now,
// add-ins, other workbooks) each with its EXTERNNAMEs, the EXTERNSHEET table and the NAME
// records. It is the target the tokens are translated for (formula/translate.h).
//
// The EXTERNSHEET entries read keep their places; what changes is what an entry of this
// workbook points to: the sheet it was read against, found where it is now (moved or
// renamed), or the deleted sheet when it was removed. Entries and SUPBOOKs that formulas of
// earlier versions need are added after them. Since the globals come before the sheets,
// every formula is translated once before them (prepare), which adds what they need, and
// again when its cell is written, when the table only answers.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "kelda/biff/formula/translate.h"
#include "kelda/biff/writer/formulas_as_values.h"
#include "kelda/model/formula_links.h"

namespace kelda {
class CName;
class CXLSReadWrite;
}  // namespace kelda

namespace kelda::biff {

class RecordStream;

class LinkTable final : public formula::TranslationTarget {
 public:
  explicit LinkTable(const CXLSReadWrite& book);

  // Translates every formula of the workbook once, adding the entries they need; after it
  // the table takes no new entries.
  void prepare(const CXLSReadWrite& book);
  // A formula's tokens for the written workbook.
  formula::Translation translate(const FormulaSource& source);

  // The position a sheet read at `tab` has now, or -1 when it was removed.
  int32_t sheetNow(int32_t tab) const;

  // SUPBOOKs with their EXTERNNAMEs, EXTERNSHEET, NAMEs: nothing when there are none.
  // A name whose formula cannot be written is written without it and counted.
  void write(RecordStream& out, FormulasAsValues& lost);

  // ---- TranslationTarget ----
  std::optional<uint16_t> ownSheets(uint16_t first, uint16_t last) override;
  std::optional<uint16_t> externalSheets(std::u16string_view book, std::u16string_view first,
                                         std::u16string_view last) override;
  std::optional<uint16_t> definedName(uint16_t index) override;
  std::optional<std::pair<uint16_t, uint16_t>> externalName(int32_t readSheetRef,
                                                            uint16_t index) override;

 private:
  struct WrittenName {
    const CName* name = nullptr;  // null: a placeholder the tokens count ("_xlfn." names)
    std::u16string text;
    bool hidden = false;
    uint16_t itab = 0;  // 1-based sheet of a sheet-local name, 0 for the workbook
  };
  void mapSheets(const CXLSReadWrite& book);
  void collectNames(const CXLSReadWrite& book);
  void writeName(RecordStream& out, const WrittenName& n, FormulasAsValues& lost);
  std::optional<uint16_t> bookOf(ExternalBook::Kind kind, std::u16string_view path);
  std::optional<uint16_t> entry(uint16_t book, uint16_t first, uint16_t last);
  std::optional<uint16_t> externalNameIndex(uint16_t book, const ExternalName& name);

  const FormulaLinks& links_;
  size_t sheetCount_ = 0;
  bool frozen_ = false;
  bool biff8_ = true;              // the dialect of the formula being translated
  std::vector<int32_t> sheetNow_;  // by read tab
  std::vector<ExternalBook> books_;
  std::vector<SheetRange> ranges_;
  std::map<std::tuple<uint16_t, uint16_t, uint16_t>, uint16_t> rangeIndex_;
  std::vector<WrittenName> names_;
  std::vector<uint32_t> nameIndex_;  // by read index - 1
};

}  // namespace kelda::biff
