#include "tests/reader/model_facts.h"

#include <cstring>

#include "kelda/control/workbook.h"

namespace kelda::test {

std::string jsonString(std::u16string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char16_t c : text) {
    switch (c) {
      case u'"': out += "\\\""; break;
      case u'\\': out += "\\\\"; break;
      case u'\n': out += "\\n"; break;
      case u'\r': out += "\\r"; break;
      case u'\t': out += "\\t"; break;
      case u'\b': out += "\\b"; break;
      case u'\f': out += "\\f"; break;
      default:
        if (c >= 0x20 && c <= 0x7E) {
          out += char(c);
        } else {
          out += "\\u";
          for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
        }
    }
  }
  return out + "\"";
}

namespace {

std::string hexDouble(double v) {
  static const char hex[] = "0123456789abcdef";
  uint8_t bytes[8];
  std::memcpy(bytes, &v, 8);
  std::string out;
  for (uint8_t b : bytes) {
    out += hex[b >> 4];
    out += hex[b & 0xF];
  }
  return out;
}

}  // namespace

void sheetFacts(const CXLSReadWrite& book, size_t index, const std::string& name, bool withBlanks,
                std::vector<Fact>& out) {
  const CWorksheet* sheet = book.worksheets.at(index);
  const CSST& sst = book.worksheets.sharedStrings();
  sheet->cells().store().forEach([&](const StoredCellRef& cell) {
    const std::string place = name + "," + std::to_string(cell.row()) + "," + std::to_string(cell.col());
    const VARIANT& v = cell.value();
    std::string value;
    switch (cell.type()) {
      case xlCellTypeInteger: value = "\"n\",\"" + hexDouble(v.uiVal) + "\""; break;
      case xlCellTypeFloat:
      case xlCellTypeNumberFormula: value = "\"n\",\"" + hexDouble(v.dblVal) + "\""; break;
      case xlCellTypeString:
      case xlCellTypeStringFormula: {
        auto text = sst.Get(v.ulVal);
        value = text.empty() ? "\"blank\"" : "\"s\"," + jsonString(text);
        break;
      }
      case xlCellTypeBoolean:
      case xlCellTypeBooleanFormula: value = "\"b\"," + std::to_string(v.bVal); break;
      case xlCellTypeError:
      case xlCellTypeErrorFormula: value = "\"e\"," + std::to_string(v.bVal); break;
      default: value = "\"blank\""; break;
    }
    if (!withBlanks && value == "\"blank\"") return;
    out.push_back({"cell", "[\"cell\"," + place + "," + value + "]"});
    out.push_back({"xf", "[\"xf\"," + place + "," + std::to_string(cell.formatIndex()) + "]"});
  });
}

}  // namespace kelda::test
