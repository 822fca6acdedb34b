#pragma once
// The formula records of one sheet's cells: FORMULA with the cached result and the tokens;
// after the first cell of an array formula its ARRAY, after the first cell of a data table
// its TABLE; a text result's STRING last. A cell of a shared formula is written with the
// formula expanded for it (its relative references made plain ones), which keeps every
// cell's formula whatever other cells of the group the host replaced or removed.
//
// A formula that cannot be written faithfully is left to the caller to write as its cached
// value, and counted by why.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "kelda/biff/formula/translate.h"
#include "kelda/biff/writer/formulas_as_values.h"
#include "kelda/model/cell_value.h"
#include "kelda/model/sheet_formulas.h"

namespace kelda {
class CSST;
class StoredCellRef;
}  // namespace kelda

namespace kelda::biff {

class RecordStream;
class LinkTable;

class FormulaCells {
 public:
  FormulaCells(RecordStream& out, const SheetFormulas& formulas, const CSST& strings,
               LinkTable& links, FormulasAsValues& lost)
      : out_(out), formulas_(formulas), strings_(strings), links_(links), lost_(lost) {}

  // Writes the formula of the cell, if it has one; false when it has none or it is to be
  // written as its value (then counted).
  bool write(const StoredCellRef& cell, const CellValue& value);

 private:
  // What is written for the cells of a shared or array formula or data table: its
  // translated tokens, or (not ok) why every cell of it is written as its value.
  using Group = formula::Translation;
  const Group& groupOf(const FormulaSource& f);
  void writeFormula(const StoredCellRef& cell, const CellValue& value, const FormulaSource& f,
                    const std::vector<uint8_t>& tokens, const std::vector<uint8_t>& extra);
  void writeGroupRecord(const FormulaSource& f, const Group& g);

  RecordStream& out_;
  const SheetFormulas& formulas_;
  const CSST& strings_;
  LinkTable& links_;
  FormulasAsValues& lost_;
  std::unordered_map<const FormulaSource*, Group> groups_;
};

// Whether any formula of the sheet was set by a host and has no computed result.
bool hasUncalculated(const SheetFormulas& formulas);

}  // namespace kelda::biff
