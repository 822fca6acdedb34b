#pragma once
// The value of a stored cell as text, the way `kelda cat` shows it: texts from the
// shared strings, numbers in their shortest form, TRUE and FALSE, errors as
// "#N/A" and so on; formula kinds by their cached result. With dates on, a number
// whose cell format has a date or time number format is shown as ISO 8601 text of
// the parts the format shows (see serial_date.h). With formatted on, every cell
// shows the text it shows in the application (kelda/model/shown_text.h), numbers
// as texts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelda/format/date_parts.h"
#include "kelda/model/cell_store.h"
#include "kelda/model/shown_text.h"

namespace kelda {
class CXLSReadWrite;
class CWorksheet;
}  // namespace kelda

namespace kelda::tools {

class CellText {
 public:
  enum class Kind { Empty, Number, Text, Boolean, Error, Date };
  struct Value {
    Kind kind;
    std::string text;  // UTF-8
  };

  enum class Mode { Values, Dates, Formatted };
  CellText(const CXLSReadWrite& book, Mode mode);
  // The text of a cell of `sheet`; throws kelda::Error naming the sheet and the cell when its
  // value is not of its kind's form.
  Value operator()(const CWorksheet& sheet, const StoredCellRef& cell) const;
  // Formula cells are shown by their formula text ("=SUM(A1:A3)") instead of their
  // cached result.
  void showFormulas(bool on) { formulas_ = on; }

 private:
  const CXLSReadWrite& book_;
  bool system1904_;
  std::vector<DateParts> dateFormats_;  // by cell-format index; empty when dates are off
  std::unique_ptr<ShownText> shown_;    // when formatted
  bool formulas_ = false;
};

// "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"; "#ERR" and the
// code for anything else.
std::string errorText(uint8_t code);

}  // namespace kelda::tools
