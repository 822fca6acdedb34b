#pragma once
// One worksheet's values as a table: RFC 4180 CSV (CRLF line ends, fields with a
// comma, quote or line break quoted), TSV (tab, line break and backslash escaped as
// \t \n \r \\) or a JSON array of rows (numbers, strings, true/false, null).
// The table runs from A1 to the last row and column that hold a cell, every row
// with the same number of fields.
#include <cstdio>
#include <string_view>

#include "tools/cell_text.h"

namespace kelda {
class CWorksheet;
}

namespace kelda::tools {

enum class TableFormat { Csv, Tsv, Json };

// The format named on the command line ("csv", "tsv", "json"); false for others.
bool parseTableFormat(std::string_view name, TableFormat& out);

// Writes the sheet's table to `out`, streaming through a small buffer.
void writeTable(std::FILE* out, TableFormat format, const CWorksheet& sheet, const CellText& text);

}  // namespace kelda::tools
