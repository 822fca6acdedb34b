#pragma once
// A cell set from text as Excel's Formula property takes it: "=..." is a formula, compiled
// by the workbook's compiler, and anything else a constant (a number, TRUE or FALSE, an
// error value, else a text; "" leaves the cell blank). A formula cell has no result until a
// reader recalculates it: its cached value is blank, its format kept.
#include <cstdint>
#include <string>
#include <string_view>

#include "kelda/model/cell_store.h"

namespace kelda {

class CWorksheet;

// What a text without '=' stands for.
struct TextConstant {
  enum class Kind : uint8_t { Blank, Number, Boolean, Error, Text };
  Kind kind = Kind::Blank;
  double number = 0;
  bool boolean = false;
  uint8_t error = 0;  // the BIFF error code
};
TextConstant constantOf(std::u16string_view text);

// Sets the cell at `place` of the sheet's store (made when the place is empty) from the
// text. A formula that does not compile raises E_INVALIDARG naming the position and what
// was expected there, and leaves the cell as it was.
void setCellFromText(CWorksheet& sheet, CellPlace place, std::u16string_view text);

// The message of a formula that does not compile: where and what was expected.
std::string formulaProblem(std::u16string_view text, size_t position, const std::string& message);

}  // namespace kelda
