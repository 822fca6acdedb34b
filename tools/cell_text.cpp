#include "tools/cell_text.h"

#include "kelda/model/workbook.h"
#include "kelda/platform/automation/bstr.h"
#include "tools/date_format.h"
#include "tools/number_text.h"
#include "tools/serial_date.h"

namespace kelda::tools {

std::string errorText(uint8_t code) {
  std::string_view name = errorName(code);
  return name.empty() ? "#ERR" + integerText(code) : std::string(name);
}

CellText::CellText(const CXLSReadWrite& book, Mode mode)
    : book_(book), system1904_(book.dateSystem1904) {
  if (mode == Mode::Formatted) shown_ = std::make_unique<ShownText>(book);
  if (mode != Mode::Dates) return;
  dateFormats_.resize(book.cellFormats.size());
  for (size_t i = 0; i < dateFormats_.size(); ++i) {
    int32_t id = book.cellFormats.at(i)->NumberFormatIndex();
    std::u16string_view format =
        id >= 0 ? book.numberFormats.at(size_t(id)) : std::u16string_view();
    dateFormats_[i] = format.empty() ? builtinDateParts(id) : dateFormatParts(format);
  }
}

CellText::Value CellText::operator()(const StoredCellRef& cell) const {
  const VARIANT& v = cell.value();
  if (shown_) {
    Value shown{Kind::Text, {}};
    shown_->append(cell.type(), v, cell.formatIndex(), shown.text);
    uint8_t type = cell.type();
    if (type == xlCellTypeBoolean || type == xlCellTypeBooleanFormula) shown.kind = Kind::Boolean;
    if (type == xlCellTypeError || type == xlCellTypeErrorFormula)
      shown = {Kind::Error, errorText(uint8_t(automation::toDouble(v)))};
    if (type == xlCellTypeBlank || type == xlCellTypeNone) shown.kind = Kind::Empty;
    return shown;
  }
  switch (cell.type()) {
    case xlCellTypeInteger:
    case xlCellTypeFloat:
    case xlCellTypeNumberFormula: {
      double number = automation::toDouble(v);
      size_t format = size_t(cell.formatIndex());
      if (format < dateFormats_.size()) {
        if (auto date = serialDateText(number, system1904_, dateFormats_[format]))
          return {Kind::Date, *date};
      }
      return {Kind::Number, numberText(number)};
    }
    case xlCellTypeString:
    case xlCellTypeStringFormula:
      return {Kind::Text,
              toUtf8(book_.worksheets.sharedStrings().Get(int64_t(automation::toDouble(v))))};
    case xlCellTypeBoolean:
    case xlCellTypeBooleanFormula:
      return {Kind::Boolean, automation::toDouble(v) != 0 ? "TRUE" : "FALSE"};
    case xlCellTypeError:
    case xlCellTypeErrorFormula:
      return {Kind::Error, errorText(uint8_t(automation::toDouble(v)))};
    default:
      return {Kind::Empty, {}};
  }
}

}  // namespace kelda::tools
