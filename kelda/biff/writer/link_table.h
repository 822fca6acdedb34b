#pragma once
// The workbook records the written formulas refer to, made from what was read and from the
// workbook as it is now: one SUPBOOK per document (this workbook with its sheet count now,
// add-ins, other workbooks) each with its EXTERNNAMEs, the EXTERNSHEET table and the NAME
// records.
//
// The EXTERNSHEET entries keep the places they were read at, so the sheet references in
// tokens stay valid as they are; what changes is what an entry of this workbook points to:
// the sheet it was read against, found where it is now (moved or renamed), or the deleted
// sheet when it was removed. NAME records are the workbook's names in collection order;
// the tokens' name indices are mapped from the order they were read in.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelda/biff/writer/formulas_as_values.h"
#include "kelda/model/formula_links.h"

namespace kelda {
class CName;
class CXLSReadWrite;
}  // namespace kelda

namespace kelda::biff {

class RecordStream;

class LinkTable {
 public:
  explicit LinkTable(const CXLSReadWrite& book);

  // The 1-based NAME index written for the read name `index` (1-based), or 0 when that
  // name is not written (removed by the host, or of a sheet that is gone).
  uint32_t nameIndex(uint32_t index) const;
  // Whether EXTERNSHEET entry `ixti` is written, and whether it points into this workbook.
  bool hasSheetEntry(uint16_t ixti) const;
  bool ownBookEntry(uint16_t ixti) const;
  // The position a sheet read at `tab` has now, or -1 when it was removed.
  int32_t sheetNow(int32_t tab) const;

  // SUPBOOKs with their EXTERNNAMEs, EXTERNSHEET, NAMEs: nothing when there are none.
  // A name whose formula cannot be written is written without it and counted.
  void write(RecordStream& out, FormulasAsValues& lost) const;

 private:
  struct WrittenName {
    const CName* name = nullptr;  // null: a placeholder the tokens count ("_xlfn." names)
    std::u16string text;
    bool hidden = false;
    uint16_t itab = 0;  // 1-based sheet of a sheet-local name, 0 for the workbook
  };
  void mapSheets(const CXLSReadWrite& book);
  void collectNames(const CXLSReadWrite& book);
  void writeName(RecordStream& out, const WrittenName& n, FormulasAsValues& lost) const;

  const FormulaLinks& links_;
  size_t sheetCount_ = 0;
  std::vector<int32_t> sheetNow_;  // by read tab
  std::vector<SheetRange> ranges_;
  std::vector<WrittenName> names_;
  std::vector<uint32_t> nameIndex_;  // by read index - 1
};

}  // namespace kelda::biff
