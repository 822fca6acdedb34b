/*
 * Turns a workbook into tab-separated lines that can be compared as whole strings with what a peer
 * prints. peerFacts goes through the sheets in order, collects the format indexes of the written
 * cells, and adds one xf line per collected index after the last sheet. Texts pass through
 * escaped, so a tab or line break inside one cannot split a field or a line.
 * withoutAssumedFormatTexts works on the peer's side instead, and has to run before the two sets
 * of lines are compared.
 */
#include "tests/roundtrip/facts.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_set>

#include "kelda/model/workbook.h"

namespace kelda::test {

namespace {

// The tab is left out while the result is still empty, so the first field must not be empty. Later
// empty fields keep their tab and their position.
std::string join(std::initializer_list<std::string> fields) {
  std::string out;
  for (const auto& f : fields) out += (out.empty() ? "" : "\t") + f;
  return out;
}

std::string str(int64_t v) {
  return std::to_string(v);
}

// Prints the bit pattern rather than a decimal, so equal lines mean identical doubles: 1.0 gives
// n:3ff0000000000000, and 0.0 and -0.0 differ.
std::string numberValue(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  char text[24];
  std::snprintf(text, sizeof text, "n:%016llx", static_cast<unsigned long long>(bits));
  return text;
}

// The value as a peer shows it, or empty for a cell the writer does not write or a
// reader shows as no value.
std::string valueOf(const StoredCellRef& cell, const CSST& sst) {
  const VARIANT& v = cell.value();
  switch (cell.type()) {
    case xlCellTypeInteger:
      // Widened to a double, so an integer cell holding 5 gives the same line as a float cell
      // holding 5.0.
      return numberValue(v.uiVal);
    case xlCellTypeFloat:
    case xlCellTypeNumberFormula:
      return numberValue(v.dblVal);
    case xlCellTypeString:
    case xlCellTypeStringFormula: {
      // The cell holds only an index into the shared strings; the text comes from the table.
      auto text = sst.Get(v.ulVal);
      return text.empty() ? std::string() : "s:" + escaped(text);
    }
    case xlCellTypeBoolean:
    case xlCellTypeBooleanFormula:
      return std::string("b:") + (v.bVal ? "1" : "0");
    case xlCellTypeError:
    case xlCellTypeErrorFormula:
      return "e:" + str(v.bVal);
    default:
      return {};
  }
}

bool isWritten(uint8_t type) {
  // Relies on the enumerators from blank to error formula being contiguous; a type added between
  // them counts as written.
  return type >= xlCellTypeBlank && type <= xlCellTypeErrorFormula;
}

std::string xfFact(const CXLSReadWrite& book, int32_t index) {
  const CXFormat& xf = *book.cellFormats.at(size_t(index));
  const int32_t id = xf.NumberFormatIndex();
  std::string format = str(id);
  // A string the written file carries; the others each reader knows (or assumes) itself.
  if (book.numberFormats.needsRecord(size_t(id)))
    format += ":" + escaped(book.numberFormats.at(size_t(id)));
  // A font the workbook does not hold is written as font 0 (a new font's defaults where
  // the workbook has none), which is what a reader of the written file sees.
  static const Ref<CXFont> kNewFont = make<CXFont>();
  const CXFont* font = book.fonts.at(size_t(xf.FontIndex()));
  if (!font) font = book.fonts.empty() ? kNewFont.get() : book.fonts.at(0);
  const Fill& fill = xf.interior().fill();
  std::string styles, colours;
  // The edge order is part of the line format. Four edges become one comma-separated field, such
  // as 1,0,0,2 for left 1 and bottom 2.
  for (size_t edge : {xlEdgeLeft, xlEdgeTop, xlEdgeRight, xlEdgeBottom}) {
    const BorderLine& line = xf.borders().at(edge).line();
    styles += (styles.empty() ? "" : ",") + str(line.lineStyle);
    colours += (colours.empty() ? "" : ",") + str(line.colorIndex);
  }
  // Points become twentieths of a point, so 10 points gives 200. Bold and italic are tested as
  // separate bits, so a bold italic font gives 1 in both fields.
  return join(
      {"xf", str(index), format, escaped(font->Name()), str(std::lround(font->pointSize() * 20)),
       str(font->Style() & xlFontStyleBold ? 1 : 0), str(font->Style() & xlFontStyleItalic ? 1 : 0),
       str(font->ColorIndex()), str(fill.pattern), str(fill.patternColorIndex),
       str(fill.colorIndex), styles, colours});
}

}  // namespace

std::string escaped(std::u16string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (char16_t c : text) {
    if (c == u'\\') {
      out += "\\\\";
    } else if (c >= 0x20 && c < 0x7F) {
      out += char(c);
    } else {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
    }
  }
  return out;
}

std::vector<std::string> peerFacts(const CXLSReadWrite& book) {
  std::vector<std::string> out;
  // A set, so a format shared by many cells yields one xf line, in index order.
  std::set<int32_t> usedFormats;
  for (size_t s = 0; s < book.worksheets.size(); ++s) {
    const CWorksheet& sheet = *book.worksheets.at(s);
    out.push_back(join({"sheet", str(long(s)), escaped(sheet.Name())}));
    const CSST& sst = book.worksheets.sharedStrings();
    sheet.cells().store().forEach([&](const StoredCellRef& cell) {
      if (!isWritten(cell.type())) return;
      const std::string place = str(long(s)) + "\t" + str(cell.row()) + "\t" + str(cell.col());
      const std::string value = valueOf(cell, sst);
      // A blank cell or an empty text gets no cell line, but its at line below still records the
      // format.
      if (!value.empty()) out.push_back("cell\t" + place + "\t" + value);
      out.push_back("at\t" + place + "\t" + str(cell.formatIndex()));
      usedFormats.insert(cell.formatIndex());
    });
    // A column record can span several columns; it is spread to one line per column. A width of
    // 10.5 gives 2688.
    for (const auto& column : sheet.columnFormats().elements())
      for (int32_t c = column->FirstCol(); c <= column->LastCol(); ++c)
        out.push_back(join({"col", str(long(s)), str(c), str(std::lround(column->Width() * 256))}));
    for (const auto& row : sheet.rowFormats().elements())
      out.push_back(
          join({"row", str(long(s)), str(row->Row()), str(std::lround(row->Height() * 20))}));
    for (const auto& m : sheet.mergedCells().elements())
      out.push_back(join({"merged", str(long(s)), str(m->FirstRow()), str(m->FirstCol()),
                          str(m->LastRow()), str(m->LastCol())}));
    for (size_t n = 0; n < sheet.pictures().size(); ++n)
      out.push_back(join({"picture", str(long(s)), str(long(n))}));
  }
  for (int32_t index : usedFormats) out.push_back(xfFact(book, index));
  return out;
}

void withoutAssumedFormatTexts(const std::vector<std::string>& ours,
                               std::unordered_set<std::string>& theirs) {
  // "xf<TAB>index<TAB>id[:text]<TAB>...": the part up to the id's end, and where it ends.
  auto idField = [](const std::string& line) {
    // The search starts at the first character of the index, just past the leading "xf" and its
    // tab, so the tab found is the one before the id.
    const size_t start = line.find('\t', 3) + 1;
    return std::pair{start, line.find('\t', start)};
  };
  std::unordered_set<std::string> bare;  // "xf<TAB>index<TAB>id" of our lines without text
  for (const auto& line : ours) {
    if (line.rfind("xf\t", 0) != 0) continue;
    auto [start, end] = idField(line);
    // A colon beyond the id field belongs to a later field, such as a font name, and no colon at
    // all gives npos, which is also greater than end.
    if (line.find(':', start) > end) bare.insert(line.substr(0, end));
  }
  // Shortened lines wait here until the loop ends, because inserting into an unordered_set can
  // rehash it and invalidate the iterator.
  std::vector<std::string> cut;
  for (auto it = theirs.begin(); it != theirs.end();) {
    if (it->rfind("xf\t", 0) == 0) {
      auto [start, end] = idField(*it);
      const size_t colon = it->find(':', start);
      // Index and id must both match one of our lines without text. With our "xf 5 14", a peer's
      // "xf 5 14:abc Arial" becomes "xf 5 14 Arial"; a peer line with another id keeps its text
      // and still shows as a difference.
      if (colon < end && bare.count(it->substr(0, colon))) {
        cut.push_back(it->substr(0, colon) + it->substr(end));
        it = theirs.erase(it);
        continue;
      }
    }
    ++it;
  }
  theirs.insert(cut.begin(), cut.end());
}

}  // namespace kelda::test
