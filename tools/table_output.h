#pragma once
// One worksheet's values as a table: CSV (RFC 4180 by default: comma, CRLF line ends,
// fields with a delimiter, quote or line break quoted), TSV (tab, line break and backslash
// escaped as \t \n \r \\), a JSON array of rows (numbers, strings, true/false, null) or JSON
// lines, one object per row keyed by a header row. The table runs from the range's first
// cell (A1 by default) to the last row and column in it that hold a cell, every row with the
// same number of fields.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "tools/cell_text.h"

namespace kelda {
class CWorksheet;
}

namespace kelda::tools {

enum class TableFormat { Csv, Tsv, Json, Jsonl };
enum class Quoting { Minimal, All, None };

// The cells a table shows: rows and columns from 0, both ends included.
struct CellRange {
  int64_t firstRow = 0, firstCol = 0;
  int64_t lastRow = INT64_MAX, lastCol = INT64_MAX;
};

// "B2:D20" or "C5" (one cell), letters in either case; false for anything else.
bool parseCellRange(std::string_view text, CellRange& out);

struct TableShape {
  TableFormat format = TableFormat::Csv;
  char delimiter = ',';                // CSV
  Quoting quoting = Quoting::Minimal;  // CSV
  std::string lineEnd = "\r\n";        // CSV and TSV
  CellRange range;
  size_t skipRows = 0;   // rows of the range left out before the table
  size_t headerRow = 1;  // JSON lines: the table's row (from 1) whose texts are the keys
};

// The format named on the command line ("csv", "tsv", "json", "jsonl"); false for others.
bool parseTableFormat(std::string_view name, TableFormat& out);

// Writes the sheet's table in pieces to `sink`, through a small buffer; returns how many
// fields needed quotes that Quoting::None left out.
size_t writeTable(const std::function<void(std::string_view)>& sink, const TableShape& shape,
                  const CWorksheet& sheet, const CellText& text,
                  const std::function<void(int64_t row, int64_t lastRow)>& progress = {});

}  // namespace kelda::tools
