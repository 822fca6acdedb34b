#pragma once
// What a stored cell holds, read once from its kind (XlCellType) and its VARIANT: the writer,
// the XML export and the command line all take a cell's value from here, so that they cannot
// disagree about it.
//
//   CellValue v = CellValue::of(cell.type(), cell.value());
//   if (v.kind == CellValue::Kind::Number) put(v.number);
//   if (v.kind == CellValue::Kind::Unreadable) complain(v.problem);
//
// A value of another VARIANT type than the kind's own is converted as a host's would be: an
// integer kind keeps its value's low 16 bits (unsigned), a boolean its low 16 bits (nonzero is
// TRUE), an error its low byte, a text kind its shared-string index. The formula kinds (7-10)
// give their cached result with `formula` set. A value that cannot be converted gives the kind
// Unreadable with the conversion's status and a sentence saying why.
#include <cstdint>
#include <string>
#include <string_view>

#include "kelda/model/cell_types.h"
#include "kelda/platform/automation/com.h"

namespace kelda {

struct CellValue {
  enum class Kind : uint8_t {
    None,        // kind 0: no cell
    Blank,       // a cell with a format and no value
    Number,      // `number`
    Text,        // `stringIndex` into the shared strings
    Boolean,     // `flag`
    Error,       // `errorCode`
    Unreadable,  // the value is not of the form its kind needs: `status` and `problem`
  };
  Kind kind = Kind::None;
  bool formula = false;      // the cached result of a formula (kinds 7-10)
  bool wholeNumber = false;  // kind 2: `number` is a 16-bit unsigned integer
  double number = 0;
  int64_t stringIndex = 0;  // may lie outside the table: the cell then shows no text
  uint16_t flag = 0;        // a boolean's low 16 bits; nonzero is TRUE
  uint8_t errorCode = 0;
  int32_t status = 0;        // Unreadable: the conversion's HRESULT
  const char* problem = "";  // Unreadable: "a number cell holds a value that is not a number"

  bool isTrue() const { return flag != 0; }

  static CellValue of(uint8_t type, const VARIANT& value) {
    // The forms the reader stores are taken here, where the caller's loop sees them; any
    // other goes through the conversions.
    CellValue c;
    if (type == xlCellTypeFloat && value.vt == VT_R8) {
      c.kind = Kind::Number;
      c.number = value.dblVal;
      return c;
    }
    if (type == xlCellTypeString && (value.vt == VT_UI4 || value.vt == VT_I4)) {
      c.kind = Kind::Text;
      c.stringIndex = value.vt == VT_UI4 ? int64_t(value.ulVal) : int64_t(value.lVal);
      return c;
    }
    if (type == xlCellTypeBlank) {
      c.kind = Kind::Blank;
      return c;
    }
    return converted(type, value);
  }
  // The same for any form of the value.
  static CellValue converted(uint8_t type, const VARIANT& value);
};

// "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"; empty for a code that
// names no error.
std::string_view errorName(uint8_t code);
// The code of an error by its name; -1 for a name that is none.
int errorCodeNamed(std::string_view name);

// "A1", "IV65536": a zero-based place as a cell reference.
std::string cellReference(int64_t row, int64_t col);
// "sheet Data, cell B7": the start of a message about one cell.
std::string cellInSheet(std::u16string_view sheetName, int64_t row, int64_t col);

}  // namespace kelda
