// Formatting tables from the globals substream: fonts, the palette, number
// formats, cell formats and styles. Fonts and cell formats are appended one per
// record, so that their positions are the indices records and cells carry.
#include <algorithm>
#include <string>
#include <vector>

#include "kelda/biff/reader/bundled_formats.h"
#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/text.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/records.h"
#include "kelda/format/palette.h"
#include "kelda/model/workbook.h"

namespace kelda::biff {

namespace {

// The two-bit orientation of BIFF4-BIFF7 XF records as a rotation code.
uint8_t rotationOf(uint32_t orientation) {
  static constexpr uint8_t kRotation[] = {0, 255, 90, 180};
  return kRotation[orientation & 3];
}

void setLine(CXFormat& xf, int32_t edge, uint32_t style, uint32_t color) {
  xf.borders().at(size_t(edge)).setLine({int32_t(color), uint8_t(style)});
}

// The BIFF2 format fields, laid out as in the BIFF2 XF record: font index, number
// format with the protection bits 6-7, and alignment with borders and shading.
void fillBiff2(CXFormat& xf, uint8_t font, uint8_t formatAndProtection, uint8_t lines) {
  xf.SetFontIndex(font);
  xf.SetNumberFormatIndex(formatAndProtection & 0x3F);
  xf.SetCellProtection(formatAndProtection >> 6);
  xf.SetHorizAlignment(lines & 0x07);
  static constexpr int32_t kEdges[] = {xlEdgeLeft, xlEdgeRight, xlEdgeTop, xlEdgeBottom};
  for (int i = 0; i < 4; ++i) {
    if (lines & (0x08 << i)) setLine(xf, kEdges[i], 1, 8);  // thin, black
  }
  if (lines & 0x80)
    xf.interior().setFill({17, kAutomaticForeground, kAutomaticForeground});  // gray 16
}

void fillBiff3Or4(CXFormat& xf, const Record& r, bool biff4) {
  xf.SetFontIndex(r.u8(0));
  xf.SetNumberFormatIndex(r.u8(1));
  xf.SetCellProtection(r.u8(2) & 0x03);
  xf.SetType(r.u8(2) >> 2 & 1);
  const uint8_t align = r.u8(4);
  xf.SetHorizAlignment(align & 0x07);
  xf.SetTextControl(align >> 3 & 1);
  if (biff4) {
    xf.SetVertAlignment(align >> 4 & 0x03);
    xf.SetTextRotationAngle(rotationOf(align >> 6));
  }
  const uint16_t fill = r.u16(6);
  xf.interior().setFill(
      {uint8_t(fill & 0x3F), int32_t(fill >> 11 & 0x1F), int32_t(fill >> 6 & 0x1F)});
  const uint32_t lines = r.u32(8);
  setLine(xf, xlEdgeTop, lines & 0x07, lines >> 3 & 0x1F);
  setLine(xf, xlEdgeLeft, lines >> 8 & 0x07, lines >> 11 & 0x1F);
  setLine(xf, xlEdgeBottom, lines >> 16 & 0x07, lines >> 19 & 0x1F);
  setLine(xf, xlEdgeRight, lines >> 24 & 0x07, lines >> 27 & 0x1F);
}

void fillBiff5(CXFormat& xf, const Record& r) {
  xf.SetFontIndex(r.u16(0));
  xf.SetNumberFormatIndex(r.u16(2));
  xf.SetCellProtection(r.u8(4) & 0x03);
  xf.SetType(r.u8(4) >> 2 & 1);
  const uint8_t align = r.u8(6);
  xf.SetHorizAlignment(align & 0x07);
  xf.SetTextControl(align >> 3 & 1);
  xf.SetVertAlignment(align >> 4 & 0x07);
  xf.SetTextRotationAngle(rotationOf(r.u8(7)));
  const uint32_t fill = r.u32(8), lines = r.u32(12);
  xf.interior().setFill(
      {uint8_t(fill >> 16 & 0x3F), int32_t(fill >> 7 & 0x7F), int32_t(fill & 0x7F)});
  setLine(xf, xlEdgeBottom, fill >> 22 & 0x07, fill >> 25 & 0x7F);
  setLine(xf, xlEdgeTop, lines & 0x07, lines >> 9 & 0x7F);
  setLine(xf, xlEdgeLeft, lines >> 3 & 0x07, lines >> 16 & 0x7F);
  setLine(xf, xlEdgeRight, lines >> 6 & 0x07, lines >> 23 & 0x7F);
}

void fillBiff8(CXFormat& xf, const Record& r) {
  xf.SetFontIndex(r.u16(0));
  xf.SetNumberFormatIndex(r.u16(2));
  const uint16_t kind = r.u16(4);
  xf.SetCellProtection(kind & 0x03);
  xf.SetType(kind >> 2 & 1);
  xf.setParentFormatIndex(kind >> 4);
  const uint8_t align = r.u8(6), more = r.u8(8);
  xf.SetHorizAlignment(align & 0x07);
  xf.SetVertAlignment(align >> 4 & 0x07);
  xf.SetTextRotationAngle(r.u8(7));
  xf.SetTextIndent(more & 0x0F);
  xf.SetTextControl(more & 0x10 ? 2 : align >> 3 & 1);  // shrink wins over wrap
  xf.setUsedAttributes(r.u8(9) >> 2);
  const uint32_t edges = r.u32(10), more2 = r.u32(14);
  setLine(xf, xlEdgeLeft, edges & 0x0F, edges >> 16 & 0x7F);
  setLine(xf, xlEdgeRight, edges >> 4 & 0x0F, edges >> 23 & 0x7F);
  setLine(xf, xlEdgeTop, edges >> 8 & 0x0F, more2 & 0x7F);
  setLine(xf, xlEdgeBottom, edges >> 12 & 0x0F, more2 >> 7 & 0x7F);
  const uint32_t diagonal = more2 >> 21 & 0x0F, diagonalColor = more2 >> 14 & 0x7F;
  if (edges >> 30 & 1) setLine(xf, xlDiagonalDown, diagonal, diagonalColor);
  if (edges >> 31 & 1) setLine(xf, xlDiagonalUp, diagonal, diagonalColor);
  const uint16_t colors = r.u16(18);
  xf.interior().setFill(
      {uint8_t(more2 >> 26), int32_t(colors >> 7 & 0x7F), int32_t(colors & 0x7F)});
}

// The key of a BIFF4 workbook sheet's formatting record: its bytes, with the code page they
// are read in.
std::string bundleKey(const CXLSRead& rd, std::span<const uint8_t> bytes) {
  const uint32_t page = rd.codePage();
  std::string key(reinterpret_cast<const char*>(&page), sizeof page);
  key.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return key;
}

}  // namespace

void onFont(CXLSRead& rd, const Record& r) {
  CXFonts& fonts = rd.book().fonts;
  BundledFormats* bundled = rd.bundled();
  std::string key;
  if (bundled) {
    key = bundleKey(rd, r.data);
    if (const int32_t shared = bundled->sharedFont(key); shared >= 0) {
      bundled->addFont(std::move(key), uint16_t(shared));
      return;
    }
    bundled->addFont(key, uint16_t(fonts.size()));
  }
  auto font = make<CXFont>();
  const int version = rd.version();
  const uint16_t height = r.u16(0), flags = r.u16(2);
  font->SetSize(height / 20);
  font->SetSize2(int32_t(height / 20.0 * 4));
  if (version <= 3) {
    font->SetStyle(flags & (xlFontStyleBold | xlFontStyleItalic | xlFontStyleStrikethrough));
    if (flags & 0x04) font->SetUnderline(1);
  } else {
    font->SetStyle((flags & (xlFontStyleItalic | xlFontStyleStrikethrough)) |
                   (r.u16(6) >= 700 ? xlFontStyleBold : 0));
    font->SetSubSuperScript(r.u16(8));
    font->SetUnderline(r.u8(10));
    font->SetCharSet(r.u8(12));
  }
  if (version == 1) {
    font->SetName(rd.text8(r.bytes(5, r.u8(4))));
    // The colour of a BIFF2 font is in the FONTCOLOR record after it.
    if (rd.records().peekNumber() == rec::kFontColor)
      font->SetColorIndex(rd.records().next().u16(0));
  } else {
    font->SetColorIndex(r.u16(4));
    if (version <= 3)
      font->SetName(rd.text8(r.bytes(7, r.u8(6))));
    else if (version <= 5)
      font->SetName(rd.text8(r.bytes(15, r.u8(14))));
    else
      font->SetName(decodeUnicode(r, 15, r.u8(14)));
  }
  fonts.append(font);
  // Font index 4 is never used in files: a copy keeps the later positions equal to
  // the indices.
  if (fonts.size() == 4) fonts.append(font->clone());
}

void onPalette(CXLSRead& rd, const Record& r) {
  const size_t n = std::min<size_t>({r.u16(0), (r.size() - 2) / 4, size_t(CPalette::kSlots)});
  std::vector<uint32_t> colors(n);
  for (size_t i = 0; i < n; ++i) colors[i] = r.u32(2 + 4 * i);
  if (rd.bundled()) {
    // The workbook has one palette: the first sheet's. A later sheet's colour indices are
    // read against it.
    std::vector<uint32_t>& first = rd.formatting().palette;
    if (!first.empty()) {
      if (colors != first)
        rd.report(r, Severity::Warning, "this sheet's palette differs from the first sheet's",
                  "its colours are read with the first sheet's palette");
      return;
    }
    first = colors;
  }
  CPalette& palette = CPalette::process();
  for (size_t i = 0; i < n; ++i) palette.setSlot(int32_t(i), int32_t(colors[i]));
}

void onFormat(CXLSRead& rd, const Record& r) {
  CNumberFormats& formats = rd.book().numberFormats;
  const int version = rd.version();
  if (version >= 6) {
    formats.setById(r.u16(0), decodeUnicode(r, 4, r.u16(2)));
  } else if (version >= 4) {
    formats.setById(r.u16(0), rd.text8(r.bytes(3, r.u8(2))));
  } else {
    // BIFF2-BIFF4 formats carry no id: a text the list holds is not added again.
    std::u16string text =
        version == 3 ? rd.text8(r.bytes(3, r.u8(2))) : rd.text8(r.bytes(1, r.u8(0)));
    auto& ids = rd.formatting().numberFormatIds;
    auto it = ids.find(text);
    if (it == ids.end()) it = ids.emplace(text, formats.append(text)).first;
    rd.formatting().formatIdAt.push_back(it->second);
  }
}

namespace {

// The number format id of a BIFF2-BIFF4 XF's format field (the position of a FORMAT record);
// a position without a record is kept.
int32_t formatIdAt(CXLSRead& rd, uint8_t position) {
  const auto& ids = rd.formatting().formatIdAt;
  return position < ids.size() ? ids[position] : position;
}

}  // namespace

void onXf(CXLSRead& rd, const Record& r) {
  CXFormats& formats = rd.book().cellFormats;
  BundledFormats* bundled = rd.bundled();
  std::string key;
  uint16_t font = 0;
  if (bundled) {
    // Equal when the font and number format they name are, and the rest of the record is.
    font = bundled->font(r.u8(0));
    const uint16_t equalFont = bundled->firstEqualFont(r.u8(0));
    const int32_t format = formatIdAt(rd, r.u8(1));
    key = bundleKey(rd, r.bytes(2, 10));
    key.append(reinterpret_cast<const char*>(&equalFont), sizeof equalFont);
    key.append(reinterpret_cast<const char*>(&format), sizeof format);
    if (const int32_t shared = bundled->sharedCellFormat(key); shared >= 0) {
      bundled->addCellFormat(std::move(key), uint16_t(shared));
      return;
    }
    bundled->addCellFormat(key, uint16_t(formats.size()));
  }
  auto xf = make<CXFormat>();
  switch (rd.version()) {
    case 1:
      fillBiff2(*xf, r.u8(0), r.u8(2), r.u8(3));
      break;
    case 2:
      fillBiff3Or4(*xf, r, false);
      break;
    case 3:
      fillBiff3Or4(*xf, r, true);
      break;
    case 4:
    case 5:
      fillBiff5(*xf, r);
      break;
    default:
      fillBiff8(*xf, r);
      break;
  }
  if (rd.version() <= 3) xf->SetNumberFormatIndex(formatIdAt(rd, uint8_t(xf->NumberFormatIndex())));
  if (bundled) xf->SetFontIndex(font);
  formats.append(std::move(xf));
}

uint16_t formatOfAttributes(CXLSRead& rd, const Record& r) {
  auto& made = rd.formatting().attributeFormats;
  CXFormats& formats = rd.book().cellFormats;
  const uint32_t key = uint32_t(r.u8(4)) | uint32_t(r.u8(5)) << 8 | uint32_t(r.u8(6)) << 16;
  if (auto it = made.find(key); it != made.end()) return it->second;
  auto append = [&](uint32_t attributes, uint8_t type) {
    auto xf = make<CXFormat>();
    fillBiff2(*xf, uint8_t(attributes >> 14 & 0x03),
              uint8_t((attributes >> 8 & 0x3F) | (attributes & 0xC0)), uint8_t(attributes >> 16));
    xf->SetNumberFormatIndex(formatIdAt(rd, uint8_t(attributes >> 8 & 0x3F)));
    xf->SetType(type);
    return uint16_t(formats.append(std::move(xf)));
  };
  if (made.empty()) {
    // As if the file began with the usual 15 style formats and a default cell
    // format, all locked and otherwise plain.
    constexpr uint32_t kLocked = 0x40;
    for (int i = 0; i < 15; ++i) append(kLocked, xlXFormatStyle);
    made.emplace(kLocked, append(kLocked, xlXFormatNormal));
    if (auto it = made.find(key); it != made.end()) return it->second;
  }
  const uint16_t index = append(key, xlXFormatNormal);
  made.emplace(key, index);
  return index;
}

void onStyle(CXLSRead& rd, const Record& r) {
  const uint16_t xf = rd.cellFormat(r.u16(0) & 0x0FFF);
  CStyles& styles = rd.book().styles;
  if (r.u16(0) & 0x8000) {
    const uint8_t id = r.u8(2);
    if (id >= styles.size())
      rd.fail(r, FormatError::Kind::OutOfRange, "0 to " + std::to_string(styles.size() - 1),
              "built-in style number " + std::to_string(id));
    styles.updateBuiltIn(id, xf, r.u8(3));
  } else {
    std::u16string name =
        rd.version() >= 6 ? decodeUnicode(r, 4, r.u16(2)) : rd.text8(r.bytes(3, r.u8(2)));
    // Each sheet of a BIFF4 workbook repeats the styles: the first sheet's define them.
    if (rd.bundled() && !rd.formatting().userStyles.insert(name).second) return;
    styles.appendUser(name, xf);
  }
}

}  // namespace kelda::biff
