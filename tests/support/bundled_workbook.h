#pragma once
// Builds BIFF4 workbook streams (.xlw): a globals substream naming the sheets, then each
// sheet's substream after its SHEETHDR, each with its own palette, fonts, number formats,
// cell formats, a user style, a column and a row format and NUMBER cells.
//
//   BundledSheet a{"A", {u"Arial"}, {u"General"}, {{0, 0, 0}}, {{0, 0, 0}}};
//   std::string stream = bundledWorkbook({a, b}).str();
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/record_builder.h"

namespace kelda::test {

struct BundledSheet {
  const char* name;
  std::vector<std::u16string> fonts;    // FONT records in order (height 10 pt, Latin-1 names)
  std::vector<std::u16string> formats;  // FORMAT records in order
  struct Xf {
    uint8_t font, format;
    uint16_t type;  // 0x04: a style XF
  };
  std::vector<Xf> xfs;
  struct Cell {
    uint16_t row, col, xf;
  };
  std::vector<Cell> cells;             // NUMBER cells holding 1
  uint16_t columnXf = 0;               // of the COLINFO of column A
  uint16_t rowXf = 0;                  // of the ROW of row 11
  uint32_t paletteFirst = 0x000000FF;  // the first colour of its PALETTE
};

RecordBuilder bundledWorkbook(const std::vector<BundledSheet>& sheets);

}  // namespace kelda::test
