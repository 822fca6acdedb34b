/*
 * Turns a stored cell into display text in two steps: the cell format leads to a number format
 * string, which is compiled once and then renders the number or the shared string. Booleans and
 * errors bypass the formats. The compiled formats are held per cell format in a table sized when
 * the object is made, so a cell format added later falls back to General.
 */
#include "kelda/model/shown_text.h"

#include "kelda/model/cell_value.h"
#include "kelda/model/workbook.h"
#include "kelda/numfmt/builtin_formats.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/failure.h"

namespace kelda {

std::u16string_view shownNumberFormat(const CXLSReadWrite& book, int32_t id) {
  if (id < 0) return {};
  std::u16string_view stored = book.numberFormats.at(size_t(id));
  std::u16string_view builtIn = numfmt::builtinFormat(id);
  if (!builtIn.empty() && (stored.empty() || stored == CNumberFormats::defaultFormat(size_t(id))))
    return builtIn;
  return stored;
}

namespace {

// A stored value as a number; false when it is none (a host can set a kind and a
// value that do not match).
bool numberOf(const VARIANT& value, double& out) {
  // The conversion reports a value it cannot turn into a number by throwing; catching that here
  // makes such a cell show nothing instead of ending the whole output.
  try {
    out = automation::toDouble(value);
    return true;
  } catch (const Error&) {
    return false;
  }
}

bool isNumber(uint8_t type) {
  return type == xlCellTypeInteger || type == xlCellTypeFloat || type == xlCellTypeNumberFormula;
}

// Booleans and errors, which show the same under every format.
void appendPlain(uint8_t type, double value, std::string& out) {
  if (type == xlCellTypeBoolean || type == xlCellTypeBooleanFormula)
    out += value != 0 ? "TRUE" : "FALSE";
  else if (type == xlCellTypeError || type == xlCellTypeErrorFormula)
    out += errorName(uint8_t(value));
}

}  // namespace

ShownText::ShownText(const CXLSReadWrite& book)
    : book_(book), byCellFormat_(book.cellFormats.size(), nullptr) {}

const numfmt::Format& ShownText::numberFormat(int32_t cellFormat) {
  if (cellFormat < 0 || size_t(cellFormat) >= byCellFormat_.size()) return general_;
  const numfmt::Format*& format = byCellFormat_[size_t(cellFormat)];
  // Null marks a cell format not met yet. The pointer refers to a format held by cache_, so it
  // must not be used after this object is gone.
  if (!format) {
    int32_t id = book_.cellFormats.at(size_t(cellFormat))->NumberFormatIndex();
    format = &cache_.get(shownNumberFormat(book_, id));
  }
  return *format;
}

void ShownText::append(uint8_t type, const VARIANT& value, int32_t cellFormat, std::string& out) {
  double number;
  if (type == xlCellTypeBlank || type == xlCellTypeNone || !numberOf(value, number)) return;
  if (isNumber(type)) {
    numberFormat(cellFormat).appendNumber(number, book_.dateSystem1904, out);
  } else if (type == xlCellTypeString || type == xlCellTypeStringFormula) {
    // For a text cell the number is an index into the shared strings. An index outside the table
    // gives the empty text, which still passes through the format.
    std::u16string_view text = book_.worksheets.sharedStrings().Get(int64_t(number));
    numberFormat(cellFormat).appendText(toUtf8(text), out);
  } else {
    appendPlain(type, number, out);
  }
}

std::string shownText(const CXLSReadWrite* book, const CellFields& cell) {
  std::string out;
  if (book) {
    // Each call builds a table as long as the workbook's cell format list, so a loop over many
    // cells should keep one ShownText instead.
    ShownText(*book).append(cell.type, cell.value.get(), cell.formatIndex, out);
    return out;
  }
  double number;
  if (cell.type == xlCellTypeBlank || cell.type == xlCellTypeNone ||
      !numberOf(cell.value.get(), number))
    return out;
  if (isNumber(cell.type))
    numfmt::Format().appendNumber(number, false, out);
  else
    appendPlain(cell.type, number, out);
  return out;
}

}  // namespace kelda
