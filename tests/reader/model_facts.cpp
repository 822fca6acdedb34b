/*
 * Turns what a workbook holds after a read into JSON lines, each filed under a category and
 * appended to the caller's vector, so that two readings can be compared as text. sheetFacts walks
 * the stored cells of one sheet, and bookFacts takes the fonts, number formats and palette. Text
 * goes through jsonString, and cell numbers are written as their raw bytes, so no rounding can
 * hide a difference. The palette belongs to the process and not to the book, so bookFacts must run
 * before another read changes it.
 */
#include "tests/reader/model_facts.h"

#include <cstring>

#include "kelda/format/palette.h"
#include "kelda/model/workbook.h"

namespace kelda::test {

std::string jsonString(std::u16string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char16_t c : text) {
    switch (c) {
      case u'"':
        out += "\\\"";
        break;
      case u'\\':
        out += "\\\\";
        break;
      case u'\n':
        out += "\\n";
        break;
      case u'\r':
        out += "\\r";
        break;
      case u'\t':
        out += "\\t";
        break;
      case u'\b':
        out += "\\b";
        break;
      case u'\f':
        out += "\\f";
        break;
      default:
        if (c >= 0x20 && c <= 0x7E) {
          out += char(c);
        } else {
          out += "\\u";
          // Writes four digits from the highest down: U+20AC gives 2, 0, a, c.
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
  // Copies the bits in memory order, so on a little-endian machine 1.0 gives 000000000000f03f. The
  // other side of the comparison must use the same byte order.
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
    const std::string place =
        name + "," + std::to_string(cell.row()) + "," + std::to_string(cell.col());
    const VARIANT& v = cell.value();
    std::string value;
    switch (cell.type()) {
      case xlCellTypeInteger:
        // The integer is converted to a double first, so 5 stored as an integer and 5 stored as a
        // float give the same fact.
        value = "\"n\",\"" + hexDouble(v.uiVal) + "\"";
        break;
      case xlCellTypeFloat:
      case xlCellTypeNumberFormula:
        value = "\"n\",\"" + hexDouble(v.dblVal) + "\"";
        break;
      case xlCellTypeString:
      case xlCellTypeStringFormula: {
        auto text = sst.Get(v.ulVal);
        // An empty string counts as blank, so withBlanks decides about it as well.
        value = text.empty() ? "\"blank\"" : "\"s\"," + jsonString(text);
        break;
      }
      case xlCellTypeBoolean:
      case xlCellTypeBooleanFormula:
        value = "\"b\"," + std::to_string(v.bVal);
        break;
      case xlCellTypeError:
      case xlCellTypeErrorFormula:
        // Error codes are kept in the same byte as booleans. to_string prints that byte as a
        // number, not as a character.
        value = "\"e\"," + std::to_string(v.bVal);
        break;
      default:
        value = "\"blank\"";
        break;
    }
    // Leaving here drops the cell's format fact together with its value.
    if (!withBlanks && value == "\"blank\"") return;
    out.push_back({"cell", "[\"cell\"," + place + "," + value + "]"});
    out.push_back({"xf", "[\"xf\"," + place + "," + std::to_string(cell.formatIndex()) + "]"});
  });
}

bool isBuiltInFormat(const CXLSReadWrite& book, size_t id) {
  static const std::vector<std::u16string> builtIn = [] {
    CNumberFormats f;
    f.loadDefaults();
    return f.formats();
  }();
  // The size check must come before builtIn[id]. The comparison is by text, so a record that
  // repeats the built-in text also counts as built in.
  return book.fileFormat >= 4 && id < builtIn.size() && book.numberFormats.at(id) == builtIn[id];
}

void bookFacts(const CXLSReadWrite& book, std::vector<Fact>& out) {
  for (size_t i = 0; i < book.fonts.size(); ++i) {
    // Skips the position without renumbering, so later fonts keep the index that XF records use.
    if (i == 4) continue;
    const CXFont* f = book.fonts.at(i);
    out.push_back({"font", "[\"font\"," + std::to_string(i) + "," + jsonString(f->Name()) + "," +
                               std::to_string(f->Size2()) + "," + std::to_string(f->Style() & 1) +
                               "," + std::to_string(f->Style() >> 1 & 1) + "," +
                               std::to_string(f->ColorIndex()) + "]"});
  }
  for (size_t id = 0; id < book.numberFormats.size(); ++id) {
    // From fileFormat 4 on, empty entries are left out too. Below that, each entry is written.
    if (isBuiltInFormat(book, id) || (book.fileFormat >= 4 && book.numberFormats.at(id).empty()))
      continue;
    out.push_back({"format", "[\"format\"," + std::to_string(id) + "," +
                                 jsonString(book.numberFormats.at(id)) + "]"});
  }
  static const char hex[] = "0123456789abcdef";
  for (int32_t slot = 0; slot < CPalette::kSlots; ++slot) {
    const uint32_t bgr = uint32_t(CPalette::process().slot(slot));
    std::string rgb;
    // Red is in the lowest byte, so going up from shift 0 gives red, green, blue: 0x010203 is
    // written as 030201.
    for (int shift = 0; shift < 24; shift += 8) {
      rgb += hex[bgr >> (shift + 4) & 0xF];
      rgb += hex[bgr >> shift & 0xF];
    }
    out.push_back({"palette", "[\"palette\"," + std::to_string(slot + 8) + ",\"" + rgb + "\"]"});
  }
}

}  // namespace kelda::test
