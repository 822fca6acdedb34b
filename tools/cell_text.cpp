/*
 * Turns one stored cell into a kind and a UTF-8 text. The constructor prepares what the mode needs
 * once per workbook: the shown-text helper for formatted output, or a table of date parts by cell
 * format for dates. Each call then tries the formula text first, the formatted text second and the
 * plain value by kind last. The object keeps a reference to the workbook, which must outlive it.
 */
#include "tools/cell_text.h"

#include "kelda/format/date_parts.h"
#include "kelda/model/cell_value.h"
#include "kelda/model/formula_renderer.h"
#include "kelda/model/workbook.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/failure.h"
#include "tools/number_text.h"
#include "tools/serial_date.h"

namespace kelda::tools {

std::string errorText(uint8_t code) {
  const std::string_view name = errorName(code);
  return name.empty() ? "#ERR" + integerText(code) : std::string(name);
}

CellText::CellText(const CXLSReadWrite& book, Mode mode)
    : book_(book), system1904_(book.dateSystem1904) {
  if (mode == Mode::Formatted) shown_ = std::make_unique<ShownText>(book);
  if (mode != Mode::Dates) return;
  dateFormats_.resize(book.cellFormats.size());
  for (size_t i = 0; i < dateFormats_.size(); ++i) {
    int32_t id = book.cellFormats.at(i)->NumberFormatIndex();
    // A negative format id has no entry in the table of number formats, so it is looked up with an
    // empty format text.
    std::u16string_view format =
        id >= 0 ? book.numberFormats.at(size_t(id)) : std::u16string_view();
    dateFormats_[i] = numberFormatDateParts(id, format);
  }
}

CellText::Value CellText::operator()(const CWorksheet& sheet, const StoredCellRef& cell) const {
  // Without a renderer, formula cells fall through to their cached result.
  if (formulas_ && book_.formulaLinks.renderer) {
    const SheetFormulas& formulas = sheet.cells().store().formulas();
    if (formulas.has(cell.place().key()))
      return {Kind::Text, toUtf8(book_.formulaLinks.renderer
                                     ->cellFormula(book_, formulas, cell.place().row,
                                                   cell.place().col, FormulaStyle::A1)
                                     .text)};
  }
  const CellValue v = CellValue::of(cell.type(), cell.value());
  // Unreadable values skip this branch, so that the switch below throws for them in formatted mode
  // too.
  if (shown_ && v.kind != CellValue::Kind::Unreadable) {
    // The shown text of every kind but the empty ones, booleans and errors keeping their kind.
    Value shown{Kind::Text, {}};
    shown_->append(cell.type(), cell.value(), cell.formatIndex(), shown.text);
    if (v.kind == CellValue::Kind::Boolean) shown.kind = Kind::Boolean;
    if (v.kind == CellValue::Kind::Error) shown = {Kind::Error, errorText(v.errorCode)};
    if (v.kind == CellValue::Kind::None || v.kind == CellValue::Kind::Blank)
      shown = {Kind::Empty, {}};
    return shown;
  }
  switch (v.kind) {
    case CellValue::Kind::Number: {
      // A negative index becomes a huge size_t and fails the range test, as every index does when
      // dates are off and the table is empty. Such cells, and serials without a date text, stay
      // numbers.
      size_t format = size_t(cell.formatIndex());
      if (format < dateFormats_.size()) {
        if (auto date = serialDateText(v.number, system1904_, dateFormats_[format]))
          return {Kind::Date, *date};
      }
      return {Kind::Number, numberText(v.number)};
    }
    case CellValue::Kind::Text:
      return {Kind::Text, toUtf8(book_.worksheets.sharedStrings().Get(v.stringIndex))};
    case CellValue::Kind::Boolean:
      return {Kind::Boolean, v.isTrue() ? "TRUE" : "FALSE"};
    case CellValue::Kind::Error:
      return {Kind::Error, errorText(v.errorCode)};
    case CellValue::Kind::Unreadable:
      throw Error(v.status, cellInSheet(sheet.Name(), cell.row(), cell.col()) + ": " + v.problem);
    case CellValue::Kind::None:
    case CellValue::Kind::Blank:
      break;
  }
  return {Kind::Empty, {}};
}

}  // namespace kelda::tools
