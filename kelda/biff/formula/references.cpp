/*
 * Unpacks the packed row and column fields of reference tokens into resolved cell ends, then
 * writes those ends as A1 or R1C1 text. Both readers pass each end through one resolver, which
 * fills in the grid position as well as the distance from the base cell. A1 text uses the
 * position, while R1C1 text uses the distance for relative parts. The quoting helpers stand apart
 * and decide from the spelling of a name alone. No state is kept between calls, and short input is
 * read as zeros instead of being reported.
 */
#include "kelda/biff/formula/references.h"

namespace kelda::biff::formula {

namespace {

// Bytes past the end count as zero, so a truncated token yields a reference instead of an
// out-of-bounds read.
uint32_t le16(std::span<const uint8_t> b, size_t at) {
  return (at < b.size() ? b[at] : 0u) | (at + 1 < b.size() ? b[at + 1] : 0u) << 8;
}
uint32_t byteAt(std::span<const uint8_t> b, size_t at) {
  return at < b.size() ? b[at] : 0u;
}

void appendNumber(std::u16string& out, int64_t v) {
  std::string s = std::to_string(v);
  out.append(s.begin(), s.end());
}

void appendRowPart(std::u16string& out, const CellEnd& c, Style style) {
  if (style == Style::A1) {
    if (!c.rowRelative) out += u'$';
    appendNumber(out, int64_t(c.row) + 1);
  } else {
    out += u'R';
    // An absolute row is written one-based; a relative one as its distance, so -2 gives "R[-2]"
    // and 0 gives a bare "R".
    if (!c.rowRelative)
      appendNumber(out, int64_t(c.row) + 1);
    else if (c.rowOffset != 0)
      (out += u'[', appendNumber(out, c.rowOffset), out += u']');
  }
}

void appendColPart(std::u16string& out, const CellEnd& c, Style style) {
  if (style == Style::A1) {
    if (!c.colRelative) out += u'$';
    out += columnLetters(c.col);
  } else {
    out += u'C';
    if (!c.colRelative)
      appendNumber(out, int64_t(c.col) + 1);
    else if (c.colOffset != 0)
      (out += u'[', appendNumber(out, c.colOffset), out += u']');
  }
}

bool isLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0x80;
}
bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
char16_t upper(char16_t c) {
  return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// Letters then digits naming a cell of the grid ("AB12").
bool looksLikeCell(std::u16string_view name) {
  size_t i = 0;
  uint32_t col = 0, row = 0;
  // Taking up to four letters lets a fourth be seen and rejected below. "IV65536" gives column 9 *
  // 26 + 22 = 256 and passes; "IW1" gives 257 and fails.
  while (i < name.size() && i < 4 &&
         ((name[i] >= u'A' && name[i] <= u'Z') || (name[i] >= u'a' && name[i] <= u'z')))
    col = col * 26 + uint32_t(upper(name[i++]) - u'A' + 1);
  if (i == 0 || i > 3 || i == name.size()) return false;
  const size_t digits = i;
  // The six-digit cap keeps row from overflowing; a seventh digit leaves i short of the end, so
  // the name is no cell.
  while (i < name.size() && isDigit(name[i]) && i - digits < 6)
    row = row * 10 + uint32_t(name[i++] - u'0');
  return i == name.size() && col <= 256 && row >= 1 && row <= 65536;
}

// "R", "C", "R12", "C3", "R1C1", "RC2" ...: an R1C1 reference.
bool looksLikeR1C1(std::u16string_view name) {
  size_t i = 0;
  bool any = false;
  if (i < name.size() && upper(name[i]) == u'R') {
    any = true;
    ++i;
    while (i < name.size() && isDigit(name[i])) ++i;
  }
  if (i < name.size() && upper(name[i]) == u'C') {
    any = true;
    ++i;
    while (i < name.size() && isDigit(name[i])) ++i;
  }
  // The flag rejects an empty name, which would otherwise match with both parts absent. Numbers
  // are not range-checked.
  return any && i == name.size();
}

}  // namespace

CellEnd ReferenceReader::end(uint32_t rowField, uint32_t colField, bool rowRel, bool colRel) const {
  const uint32_t rows = rowCount(dialect);
  CellEnd c;
  c.rowRelative = rowRel;
  c.colRelative = colRel;
  if (offsets && rowRel) {
    // A signed offset: 16 bits in BIFF8, 14 before it.
    int32_t off = wideCells(dialect) ? int32_t(int16_t(rowField))
                                     : int32_t(rowField & 0x1FFF) - int32_t(rowField & 0x2000);
    // In the 14-bit form bit 13 is the sign: 0x3FFF gives 0x1FFF - 0x2000 = -1.
    c.rowOffset = off;
    // The mask wraps correctly only for a power-of-two row count. With 65536 rows, offset -1 from
    // row 0 lands on row 65535.
    c.row = uint32_t((int64_t(base.row) + off) & (rows - 1));
  } else {
    c.row = rowField;
    c.rowOffset = int32_t(rowField) - int32_t(base.row);
  }
  if (offsets && colRel) {
    // Only the low byte counts, in every dialect: 0xFF is -1, which from column 0 wraps to column
    // 255.
    const int32_t off = int8_t(uint8_t(colField));
    c.colOffset = off;
    c.col = uint32_t((int64_t(base.col) + off) & 0xFF);
  } else {
    c.col = colField;
    c.colOffset = int32_t(colField) - int32_t(base.col);
  }
  return c;
}

// The relative flags sit in the column field when cells are wide, otherwise in the row field; bit
// 15 is for the row and bit 14 for the column. A wide column field of 0xC002 is column 2 with both
// parts relative.
CellEnd ReferenceReader::cell(std::span<const uint8_t> b, size_t at) const {
  if (wideCells(dialect)) {
    const uint32_t row = le16(b, at), col = le16(b, at + 2);
    return end(row, col & 0x3FFF, col & 0x8000, col & 0x4000);
  }
  const uint32_t row = le16(b, at);
  return end(row & 0x3FFF, byteAt(b, at + 2), row & 0x8000, row & 0x4000);
}

AreaEnds ReferenceReader::area(std::span<const uint8_t> b, size_t at) const {
  if (wideCells(dialect)) {
    const uint32_t r1 = le16(b, at), r2 = le16(b, at + 2), c1 = le16(b, at + 4),
                   c2 = le16(b, at + 6);
    return {end(r1, c1 & 0x3FFF, c1 & 0x8000, c1 & 0x4000),
            end(r2, c2 & 0x3FFF, c2 & 0x8000, c2 & 0x4000)};
  }
  const uint32_t r1 = le16(b, at), r2 = le16(b, at + 2), c1 = byteAt(b, at + 4),
                 c2 = byteAt(b, at + 5);
  return {end(r1 & 0x3FFF, c1, r1 & 0x8000, r1 & 0x4000),
          end(r2 & 0x3FFF, c2, r2 & 0x8000, r2 & 0x4000)};
}

std::u16string columnLetters(uint32_t col) {
  std::u16string s;
  // Letters have no zero digit, hence the one-based n and the n - 1 in each step: column 26 starts
  // at 27, gives "A", then 1 gives another "A". 64 bits keep the + 1 from wrapping.
  uint64_t n = uint64_t(col) + 1;
  while (n > 0) {
    s.insert(s.begin(), char16_t(u'A' + (n - 1) % 26));
    n = (n - 1) / 26;
  }
  return s;
}

void appendCell(std::u16string& out, const CellEnd& c, Style style) {
  if (style == Style::A1) {
    appendColPart(out, c, style);
    appendRowPart(out, c, style);
  } else {
    appendRowPart(out, c, style);
    appendColPart(out, c, style);
  }
}

void appendArea(std::u16string& out, const AreaEnds& a, Dialect dialect, Style style) {
  // Judged by resolved positions, not by the relative flags. An area covering the entire grid
  // meets both tests and is written as rows.
  const bool wholeColumns = a.first.row == 0 && a.last.row == rowCount(dialect) - 1;
  const bool wholeRows = a.first.col == 0 && a.last.col == columnCount() - 1;
  if (!wholeRows && !wholeColumns) {
    appendCell(out, a.first, style);
    out += u':';
    appendCell(out, a.last, style);
    return;
  }
  // Rows or columns alone; in R1C1 style one row or column is written once ("R3", "C[1]").
  auto part = [&](const CellEnd& c) {
    std::u16string s;
    if (wholeRows)
      appendRowPart(s, c, style);
    else
      appendColPart(s, c, style);
    return s;
  };
  const std::u16string first = part(a.first), last = part(a.last);
  out += first;
  // A1 style keeps both ends even when equal, as in "3:3". R1C1 compares the text, so an absolute
  // and a relative end on the same row both stay.
  if (style == Style::A1 || first != last) (out += u':') += last;
}

bool needsQuotes(std::u16string_view name) {
  if (name.empty()) return true;
  for (char16_t c : name)
    if (!isLetter(c) && !isDigit(c) && c != u'_' && c != u'.') return true;
  // Checked after the character scan, which lets digits through; the name is known to be non-empty
  // here.
  if (isDigit(name[0])) return true;
  if (looksLikeCell(name) || looksLikeR1C1(name)) return true;
  std::u16string up(name);
  for (auto& c : up) c = upper(c);
  return up == u"TRUE" || up == u"FALSE";
}

std::u16string quotedName(std::u16string_view name) {
  if (!needsQuotes(name)) return std::u16string(name);
  std::u16string s = u"'";
  for (char16_t c : name) {
    // An apostrophe fails the character test in needsQuotes, so a name holding one always reaches
    // this loop: It's becomes 'It''s'.
    if (c == u'\'') s += u'\'';
    s += c;
  }
  s += u'\'';
  return s;
}

}  // namespace kelda::biff::formula
