// Formatting records of the globals: FONT, FORMAT, XF, the six STYLE records and PALETTE.
#include "kelda/biff/writer/emit.h"
#include "kelda/format/palette.h"
#include "kelda/model/workbook.h"

namespace kelda::biff {

namespace {

using namespace rec;

// The name of the default font as its two-byte code taken one byte per character,
// as a file read with the wrong code page may hold it: written as the font it names.
std::u16string_view fontName(const std::u16string& name) {
  if (name == u"\u00CB\u00CE\u00CC\u00E5") return u"\u5B8B\u4F53";
  return name;
}

void writeFont(RecordStream& out, const CXFont& font) {
  std::u16string stored = font.Name();
  std::u16string_view name = fontName(stored);
  requireFits(name.size(), 255, "font name", name);
  uint16_t height = uint16_t(int32_t(float(font.pointSize()) * 20.0f));
  // Bit 0 says bold as the weight does: readers such as xlrd look only at the bit.
  const bool bold = font.Style() & xlFontStyleBold;
  uint16_t grbit =
      uint16_t((font.Style() & (xlFontStyleItalic | xlFontStyleStrikethrough)) | (bold ? 1 : 0));
  out.record(kFont, 16 + 2 * name.size(), [&](RecordWriter& r) {
    r.u16(height).u16(grbit).u16(uint16_t(font.ColorIndex()));
    r.u16(bold ? 700 : 400).u16(uint16_t(font.SubSuperScript()));
    r.u8(font.Underline()).u8(0).u8(font.CharSet()).u8(0);
    r.u8(uint8_t(name.size())).u8(1).utf16(name);
  });
}

void writeFormat(RecordStream& out, size_t id, std::u16string_view text) {
  requireFits(text.size(), 0xFFFF, "number format", text);
  requireRecordFits(5 + 2 * text.size(), "number format " + std::to_string(id));
  out.record(kFormat, 5 + 2 * text.size(), [&](RecordWriter& r) {
    r.u16(uint16_t(id)).u16(uint16_t(text.size())).u8(1).utf16(text);
  });
}

// fonts: the number of font positions the file holds. A format naming a font the
// workbook does not hold (a damaged file can) names font 0 instead: readers refuse an
// XF whose font is not there.
void writeXf(RecordStream& out, const CXFormat& xf, size_t fonts) {
  auto line = [&](size_t i) -> const BorderLine& { return xf.borders().at(i).line(); };
  auto style = [&](size_t i) { return uint32_t(line(i).lineStyle & 0xF); };
  auto color = [&](size_t i) { return uint32_t(line(i).colorIndex & 0x7F); };
  uint32_t diagonals = (line(4).lineStyle ? 1u : 0u) | (line(5).lineStyle ? 2u : 0u);
  size_t diagonal = diagonals & 2 ? 5 : 4;  // the up line wins when both are drawn
  uint32_t diagStyle = diagonals ? style(diagonal) : 0, diagColor = diagonals ? color(diagonal) : 0;
  const Fill& fill = xf.interior().fill();

  uint16_t protection = uint16_t((xf.CellProtection() & 3) | (xf.Type() & 1) << 2 |
                                 (xf.parentFormatIndex() & 0xFFF) << 4);
  uint8_t alignment = uint8_t((xf.HorizAlignment() & 7) | (xf.TextControl() & 1) << 3 |
                              (xf.VertAlignment() & 7) << 4);
  uint8_t indent = uint8_t((xf.TextIndent() & 0xF) | (xf.TextControl() & 2) << 3);
  uint8_t used = uint8_t((xf.usedAttributes() & 0x3F) << 2);
  uint32_t borders1 = style(0) | style(2) << 4 | style(1) << 8 | style(3) << 12 | color(0) << 16 |
                      color(2) << 23 | diagonals << 30;
  uint32_t borders2 = color(1) | color(3) << 7 | diagColor << 14 | diagStyle << 21 |
                      uint32_t(fill.pattern & 0x3F) << 26;
  uint16_t colors = uint16_t((fill.patternColorIndex & 0x7F) | (fill.colorIndex & 0x7F) << 7);
  out.record(kXf, 20, [&](RecordWriter& r) {
    uint16_t font = size_t(uint32_t(xf.FontIndex())) < fonts ? uint16_t(xf.FontIndex()) : 0;
    r.u16(font).u16(uint16_t(xf.NumberFormatIndex())).u16(protection);
    r.u8(alignment).u8(xf.TextRotationAngle()).u8(indent).u8(used);
    r.u32(borders1).u32(borders2).u16(colors);
  });
}

void writeStyles(RecordStream& out) {
  // The built-in styles every workbook carries (cell format | built-in flag, style id):
  // Percent, Normal, Currency, Currency [0], Comma, Comma [0].
  static constexpr uint16_t kStyles[6][2] = {{0x8010, 5}, {0x8000, 0}, {0x8011, 4},
                                             {0x8012, 7}, {0x8013, 3}, {0x8014, 6}};
  for (const auto& style : kStyles)
    out.record(kStyle, 4, [&](RecordWriter& r) { r.u16(style[0]).u8(uint8_t(style[1])).u8(0xFF); });
}

void writePalette(RecordStream& out) {
  const CPalette& palette = CPalette::process();
  out.record(kPalette, 2 + 4 * CPalette::kSlots, [&](RecordWriter& r) {
    r.u16(CPalette::kSlots);
    for (int32_t s = 0; s < CPalette::kSlots; ++s) r.u32(uint32_t(palette.slot(s)) & 0xFFFFFF);
  });
}

}  // namespace

void writeFormatting(RecordStream& out, const CXLSReadWrite& book) {
  for (size_t p = 0; p < book.fonts.size(); ++p)
    if (p != 4) writeFont(out, *book.fonts.at(p));  // position 4 has no record
  // A workbook without fonts (a file that had no FONT records) still needs font 0.
  size_t fonts = book.fonts.size();
  if (fonts == 0) {
    writeFont(out, *make<CXFont>());
    fonts = 1;
  }
  // Every string a cell format can point at, unless readers know it by its id or the
  // workbook only assumes it (a read file that did not define it).
  for (size_t id = 0; id < book.numberFormats.size(); ++id)
    if (book.numberFormats.needsRecord(id)) writeFormat(out, id, book.numberFormats.at(id));
  for (size_t i = 0; i < book.cellFormats.size(); ++i) writeXf(out, *book.cellFormats.at(i), fonts);
  writeStyles(out);
  writePalette(out);
}

}  // namespace kelda::biff
