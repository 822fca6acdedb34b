#pragma once
// What the reading fuzz targets share: reading bytes into a control as the control's own read
// does, and the cells of a workbook in a form two reads can be compared by.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/control/control.h"
#include "kelda/model/cell_store.h"
#include "kelda/model/cell_types.h"
#include "kelda/platform/automation/error.h"
#include "kelda/platform/automation/variant.h"

namespace kelda::fuzz {

// Reads `stream` as a plain workbook stream into an emptied workbook. An error that ends the
// read is an outcome the reader may choose, but it must say why.
inline void readStream(CKeldaCtrl& ctl, std::span<const uint8_t> stream) {
  ctl.ResetContent();
  try {
    biff::CXLSRead(ctl.workbook()).readBytes(std::string(stream.begin(), stream.end()));
  } catch (const Error& e) {
    if (!*e.what()) std::abort();
  }
}

inline std::span<const uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A cell of a kind a written file holds: integers are written as numbers, booleans as 0 or 1,
// formula kinds not at all.
struct WrittenCell {
  size_t sheet;
  int32_t row, col, format;
  uint8_t type;
  double number;        // numbers, booleans, error codes
  std::u16string text;  // texts, through the shared string table

  // Numbers go through RK values, which keep them only up to an absolute 2^-52 and the
  // rounding of a multiplication by 100.
  bool operator==(const WrittenCell& o) const {
    auto near = [](double a, double b) {
      return a == b || (a != a && b != b) ||
             std::fabs(a - b) <= 2.220446049250313e-16 + std::fabs(a) * 0x1p-50;
    };
    return sheet == o.sheet && row == o.row && col == o.col && format == o.format &&
           type == o.type && near(number, o.number) && text == o.text;
  }
};

// Every written kind of cell of every sheet, in sheet and then row-major order.
inline std::vector<WrittenCell> writtenCells(CKeldaCtrl& ctl) {
  std::vector<WrittenCell> cells;
  CWorksheets& sheets = ctl.workbook().worksheets;
  for (size_t i = 0; i < sheets.size(); ++i) {
    sheets.at(i)->cells().store().forEach([&](const StoredCellRef& cell) {
      WrittenCell c{i, cell.row(), cell.col(), cell.formatIndex(), cell.type(), 0, {}};
      // A formula cell is written as its cached result: compare it as that kind.
      constexpr uint8_t kResultOf[] = {xlCellTypeFloat, xlCellTypeString, xlCellTypeBoolean,
                                       xlCellTypeError};
      if (c.type >= xlCellTypeNumberFormula && c.type <= xlCellTypeErrorFormula)
        c.type = kResultOf[c.type - xlCellTypeNumberFormula];
      switch (c.type) {
        case xlCellTypeBlank:
          break;
        case xlCellTypeInteger:
        case xlCellTypeFloat:
          c.number = automation::toDouble(cell.value());
          c.type = xlCellTypeFloat;
          break;
        case xlCellTypeString:
          // The index as read, which may lie past the table (or past INT32_MAX).
          c.text = sheets.sharedStrings().Get(int64_t(automation::toDouble(cell.value())));
          // A formula's empty text result is written as a blank cell.
          if (c.text.empty() && cell.type() == xlCellTypeStringFormula) c.type = xlCellTypeBlank;
          break;
        case xlCellTypeBoolean:
          c.number = automation::toInt32(cell.value()) != 0;
          break;
        case xlCellTypeError:
          c.number = uint8_t(automation::toInt32(cell.value()));
          break;
        default:
          return;
      }
      cells.push_back(std::move(c));
    });
  }
  return cells;
}

}  // namespace kelda::fuzz
