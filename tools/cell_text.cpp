#include "tools/cell_text.h"

#include "kelda/model/workbook.h"
#include "kelda/platform/automation/bstr.h"
#include "tools/date_format.h"
#include "tools/number_text.h"
#include "tools/serial_date.h"

namespace kelda::tools {

std::string errorText(uint8_t code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    case 0x2A:
      return "#N/A";
    default:
      return "#ERR" + integerText(code);
  }
}

CellText::CellText(const CXLSReadWrite& book, bool dates)
    : book_(book), system1904_(book.dateSystem1904) {
  if (!dates) return;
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
