#pragma once
// Workbooks built through the C++ API for the export's tests.
#include <cstdint>
#include <string>

#include "kelda/control/control.h"
#include "kelda/platform/machine/clock.h"

namespace kelda::test {

// The clock every export test fixes: 2004-03-05T07:08:09Z.
machine::UtcTime fixedTime();

// A control after InitContent (7 fonts, 21 cell formats, the default palette).
Ref<CKeldaCtrl> newWorkbook();

// Appends a row format for `row` spanning the columns first to last.
CRowFormat& addRow(CWorksheet& sheet, uint16_t row, uint16_t firstCol = 0, uint16_t lastCol = 255,
                   double height = 12.75);
// Appends a column format.
CColumnFormat& addColumns(CWorksheet& sheet, int32_t firstCol, int32_t lastCol, double width);
// Appends a merged range.
void addMerge(CWorksheet& sheet, int32_t firstRow, int32_t firstCol, int32_t lastRow,
              int32_t lastCol);
// Appends a copy of the default cell format (15) and returns it with its position.
CXFormat& addFormat(CKeldaCtrl& ctl, int32_t* position = nullptr);

void putFloat(CWorksheet& sheet, int32_t row, int32_t col, double value, int32_t format = 15);
void putString(CKeldaCtrl& ctl, CWorksheet& sheet, int32_t row, int32_t col,
               std::u16string_view text, int32_t format = 15);
void putCell(CWorksheet& sheet, int32_t row, int32_t col, uint8_t type, automation::Variant value,
             int32_t format = 15);

// A workbook that uses every element and attribute the export writes: every workbook
// setting away from its default, a style per kind of formatting, a sheet with columns,
// rows, merged cells and every kind of cell, and a second sheet with default options.
Ref<CKeldaCtrl> showcaseWorkbook();

// The export split into one markup item per line ("><" becomes ">\n<"), for diffs.
std::string oneTagPerLine(const std::string& xml);

}  // namespace kelda::test
