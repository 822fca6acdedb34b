#pragma once
// The token layouts of formulas differ by file version: BIFF2, BIFF3-BIFF4 (which
// widen the function id from one byte to two in BIFF4), BIFF5-BIFF7 and BIFF8.
#include <cstdint>

namespace kelda::biff::formula {

enum class Dialect : uint8_t { Biff2, Biff3, Biff4, Biff5, Biff8 };

// The dialect of a FileFormat (1 BIFF2, 2 BIFF3, 3 BIFF4, 4 BIFF5, 5 BIFF7, 6 BIFF8).
constexpr Dialect dialectOf(int fileFormat) {
  switch (fileFormat) {
    case 1:
      return Dialect::Biff2;
    case 2:
      return Dialect::Biff3;
    case 3:
      return Dialect::Biff4;
    case 4:
    case 5:
      return Dialect::Biff5;
    default:
      return Dialect::Biff8;
  }
}

// Rows are 14-bit numbers with the relative flags in the row field up to BIFF7, and
// 16-bit with the flags in the column field in BIFF8.
constexpr bool wideCells(Dialect d) {
  return d == Dialect::Biff8;
}
constexpr uint32_t rowCount(Dialect d) {
  return wideCells(d) ? 65536 : 16384;
}
constexpr uint32_t columnCount() {
  return 256;
}

}  // namespace kelda::biff::formula
