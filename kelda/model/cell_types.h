#pragma once
// The kinds of cell (XlCellType) and the value each holds.
#include <cstdint>

namespace kelda {

enum XlCellType : uint8_t {
  xlCellTypeNone = 0,
  xlCellTypeBlank = 1,
  xlCellTypeInteger = 2,         // unsigned 16-bit value
  xlCellTypeFloat = 3,           // double
  xlCellTypeString = 4,          // unsigned 32-bit shared-string index
  xlCellTypeBoolean = 5,         // 1 or 0
  xlCellTypeError = 6,           // BIFF error code (unsigned byte)
  xlCellTypeNumberFormula = 7,   // cached double
  xlCellTypeStringFormula = 8,   // cached shared-string index
  xlCellTypeBooleanFormula = 9,  // cached 1 or 0
  xlCellTypeErrorFormula = 10,   // cached error code
};

// The default cell format of a cell a host creates.
constexpr int32_t kDefaultCellFormat = 15;

}  // namespace kelda
