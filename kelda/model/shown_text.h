#pragma once
// The text a cell shows, as the application's Range.Text gives it: a number through
// the number format of its cell format, a text through that format's text section,
// TRUE and FALSE, errors as #N/A, #DIV/0! and so on, nothing for a blank cell. A
// built-in number format id whose string is still the one a new workbook holds (or
// none) shows as the en-US application shows that id, so m/d/yyyy for id 14; a
// string the file gives is used as it is. Output is UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kelda/model/cell_store.h"
#include "kelda/numfmt/format.h"

namespace kelda {

class CXLSReadWrite;

// The format string numbers of a number-format id show with.
std::u16string_view shownNumberFormat(const CXLSReadWrite& book, int32_t numberFormatId);

// Shown texts of one workbook's cells, each cell format's number format compiled on
// first use. The workbook must not change while this is used.
class ShownText {
 public:
  explicit ShownText(const CXLSReadWrite& book);

  // Appends the text of a cell of that kind, value and cell format.
  void append(uint8_t type, const VARIANT& value, int32_t cellFormat, std::string& out);
  // The compiled number format of a cell format (General for an index out of range).
  const numfmt::Format& numberFormat(int32_t cellFormat);

 private:
  const CXLSReadWrite& book_;
  numfmt::FormatCache cache_;
  std::vector<const numfmt::Format*> byCellFormat_;
  numfmt::Format general_;
};

// One cell's text. Without a workbook (a cell the host made) numbers show in
// General and texts, whose strings live in a workbook, show as nothing.
std::string shownText(const CXLSReadWrite* book, const CellFields& cell);

}  // namespace kelda
