#pragma once
// A formula as the file stores it: its tokens, the data that follows them (array
// constants, cached ranges), the file version whose token layout they follow, and what
// kind of formula it is. A shared, array or data-table formula is one source for all
// the cells it covers.
#include <cstdint>
#include <vector>

namespace kelda {

struct FormulaSource {
  enum class Kind : uint8_t {
    Cell,    // the tokens of one cell
    Shared,  // SHRFMLA: relative references are offsets from the cell that uses it
    Array,   // ARRAY: one formula over a range, read at its first cell
    Table,   // TABLE: a data table, whose cells show TABLE(row input, column input)
  };
  // The input cells of a data table.
  struct TableInputs {
    uint16_t flags = 0;  // 0x04 row input only, 0x08 two inputs, 0x10/0x20 row/column input deleted
    uint16_t rowInputRow = 0, rowInputCol = 0;
    uint16_t colInputRow = 0, colInputCol = 0;
  };

  Kind kind = Kind::Cell;
  uint8_t fileFormat = 6;  // XlExcelVersion of the token layout
  // False for a formula a host set, whose result was never computed: the file is written
  // with the empty result and marked to be recalculated when it is opened.
  bool calculated = true;
  std::vector<uint8_t> tokens;
  std::vector<uint8_t> extra;
  // The cells a shared, array or table formula covers (0-based, inclusive).
  uint16_t firstRow = 0, lastRow = 0;
  uint8_t firstCol = 0, lastCol = 0;
  TableInputs table;
};

}  // namespace kelda
