// "Styles" read back: each Style element becomes a cell format, with its font and number
// format found among those the workbook holds or added to them.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "kelda/format/palette.h"
#include "kelda/model/workbook.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/xml/import_context.h"
#include "kelda/xml/lookup_tables.h"
#include "kelda/xml/number_format_text.h"

namespace kelda::xml {

namespace {

// The position of a text in a lookup table; nullopt when it holds none such.
template <size_t N>
std::optional<uint8_t> indexIn(const std::array<std::string_view, N>& table,
                               const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  for (size_t i = 0; i < N; ++i)
    if (table[i] == *text) return uint8_t(i);
  return std::nullopt;
}

}  // namespace

std::optional<int32_t> rgbOf(const std::optional<std::string>& text) {
  if (!text || text->size() != 7 || (*text)[0] != '#') return std::nullopt;
  uint32_t v = 0;
  auto [end, ec] = std::from_chars(text->data() + 1, text->data() + 7, v, 16);
  if (ec != std::errc() || end != text->data() + 7) return std::nullopt;
  return int32_t((v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16);
}

namespace {

// The palette index of a colour: the first that holds it, else the nearest.
int32_t paletteIndexOf(int32_t bgr) {
  const CPalette& palette = CPalette::process();
  const int32_t exact = palette.ColorToIndex(bgr);
  if (palette.IndexToColor(exact) == bgr) return exact;
  int32_t best = CPalette::kFirstIndex;
  int64_t bestDistance = INT64_MAX;
  for (int32_t index = CPalette::kFirstIndex; index <= CPalette::kLastIndex; ++index) {
    const int32_t c = palette.IndexToColor(index);
    int64_t d = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int64_t delta = int64_t(c >> shift & 0xFF) - int64_t(bgr >> shift & 0xFF);
      d += delta * delta;
    }
    if (d < bestDistance) {
      bestDistance = d;
      best = index;
    }
  }
  return best;
}

std::optional<int32_t> colorIndexOf(const std::optional<std::string>& text) {
  const std::optional<int32_t> rgb = rgbOf(text);
  if (!rgb) return std::nullopt;
  return paletteIndexOf(*rgb);
}

int32_t numberFormatOf(CXLSReadWrite& book, const std::string& text) {
  // A name stands for its code; the code is found among the workbook's formats, else it is
  // Excel's text of a built-in format at its id (while that keeps its meaning), else added.
  std::optional<std::u16string_view> named = namedFormatCode(text);
  std::u16string code = named ? std::u16string(*named) : fromUtf8(text);
  // A style that names a format names one other than id 0, which styles leave unnamed.
  const std::vector<std::u16string>& formats = book.numberFormats.formats();
  // An id written as another text (a built-in one Excel spells its own way) is not this one.
  for (size_t id = 1; id < formats.size(); ++id) {
    if (formats[id] != code) continue;
    const std::optional<std::string_view> written = builtinFormatText(book.numberFormats, id);
    if (!written || *written == text) return int32_t(id);
  }
  if (std::optional<int32_t> id = builtinFormatId(text);
      !named && id && builtinFormatText(book.numberFormats, size_t(*id)))
    return *id;
  return book.numberFormats.append(std::move(code));
}

// Font attributes onto a font.
void readFont(ImportContext& ctx, CXFont& font) {
  if (auto name = ctx.ss("FontName")) font.SetName(fromUtf8(*name));
  if (auto size = ctx.ss("Size")) {
    if (std::optional<double> points = numberOf(*size); points && *points > 0 && *points < 410) {
      const double quarters = *points * 4;
      if (quarters == std::floor(quarters) && std::fmod(quarters, 4) != 0) {
        font.SetSize(int32_t(*points));
        font.SetSize2(int32_t(quarters));
      } else {
        font.SetSize(int32_t(std::lround(*points)));
        font.SetSize2(0);
      }
    }
  }
  if (auto charSet = ctx.x("CharSet"))
    if (std::optional<int64_t> n = integerOf(*charSet); n && *n >= 0 && *n <= 255)
      font.SetCharSet(uint8_t(*n));
  if (std::optional<int32_t> color = colorIndexOf(ctx.ss("Color"))) font.SetColorIndex(*color);
  int32_t style = font.Style();
  auto flag = [&](std::string_view attribute, int32_t bit) {
    if (auto v = ctx.ss(attribute)) style = *v == "1" ? style | bit : style & ~bit;
  };
  flag("Bold", xlFontStyleBold);
  flag("Italic", xlFontStyleItalic);
  flag("StrikeThrough", xlFontStyleStrikethrough);
  if (auto underline = ctx.ss("Underline")) {
    if (*underline == "None") {
      font.SetUnderline(0);
      style &= ~xlFontStyleUnderline;
    }
    for (const Underline& u : kUnderlines)
      if (*underline == u.name) {
        font.SetUnderline(u.code);
        style |= xlFontStyleUnderline;
      }
  }
  font.SetStyle(style);
  if (auto align = ctx.ss("VerticalAlign"))
    font.SetSubSuperScript(*align == "Superscript" ? 1 : *align == "Subscript" ? 2 : 0);
}

// A style's font among fonts 1 on (a style that names font 0 has no Font element), or added.
int32_t fontIndexOf(CXLSReadWrite& book, const CXFont& font) {
  for (size_t i = 1; i < book.fonts.size(); ++i)
    if (const CXFont* f = book.fonts.at(i); f && *f == font) return int32_t(i);
  return book.fonts.append(font.clone());
}

struct BorderPlace {
  std::string_view position;
  int32_t border;  // XlBordersIndex
};
constexpr BorderPlace kBorderPlaces[] = {
    {"Bottom", xlEdgeBottom},         {"Left", xlEdgeLeft},
    {"Right", xlEdgeRight},           {"Top", xlEdgeTop},
    {"DiagonalLeft", xlDiagonalDown}, {"DiagonalRight", xlDiagonalUp}};

void readBorders(ImportContext& ctx, CXFormat& format, int depth) {
  while (ctx.in.nextChild(depth)) {
    if (ctx.in.name() != "Border") continue;
    const std::optional<std::string> position = ctx.ss("Position");
    const BorderPlace* place = nullptr;
    for (const BorderPlace& p : kBorderPlaces)
      if (position && p.position == *position) place = &p;
    if (!place) continue;
    const std::string style = ctx.ss("LineStyle").value_or("");
    const std::string weight = ctx.ss("Weight").value_or("");
    uint8_t lineStyle = 0;
    // The style and weight pair names one line style; a weight the table lacks takes the
    // style's first.
    for (size_t i = 1; i < kLineStyles.size() && !lineStyle; ++i)
      if (kLineStyles[i] == style && kLineWeights[i] == weight) lineStyle = uint8_t(i);
    for (size_t i = 1; i < kLineStyles.size() && !lineStyle; ++i)
      if (kLineStyles[i] == style) lineStyle = uint8_t(i);
    if (!lineStyle) continue;
    CBorder& border = format.borders().at(size_t(place->border));
    border.SetLineStyle(lineStyle);
    border.SetColorIndex(colorIndexOf(ctx.ss("Color")).value_or(0));
  }
}

void readInterior(ImportContext& ctx, CXFormat& format) {
  const std::optional<uint8_t> pattern = indexIn(kPatterns, ctx.ss("Pattern"));
  const std::optional<int32_t> color = colorIndexOf(ctx.ss("Color"));
  if (!pattern && !color) return;
  Fill fill = format.interior().fill();
  fill.pattern = pattern.value_or(xlPatternSolid);
  // A solid fill shows its pattern colour.
  if (fill.pattern == xlPatternSolid) {
    if (color) fill.patternColorIndex = *color;
  } else {
    if (color) fill.colorIndex = *color;
    if (auto patternColor = colorIndexOf(ctx.ss("PatternColor")))
      fill.patternColorIndex = *patternColor;
  }
  format.interior().setFill(fill);
}

// An Alignment is whole: what it leaves out is the default (general, bottom, no indent,
// rotation, wrap or shrink).
void readAlignment(ImportContext& ctx, CXFormat& format) {
  format.SetHorizAlignment(0);
  format.SetVertAlignment(2);
  format.SetTextIndent(0);
  format.SetTextRotationAngle(0);
  format.SetTextControl(uint8_t(format.TextControl() & ~3));
  if (auto h = indexIn(kHorizontalAlignments, ctx.ss("Horizontal"))) format.SetHorizAlignment(*h);
  if (auto v = indexIn(kVerticalAlignments, ctx.ss("Vertical"))) format.SetVertAlignment(*v);
  if (auto wrap = ctx.ss("WrapText"))
    format.SetTextControl(
        uint8_t(*wrap == "1" ? format.TextControl() | 1 : format.TextControl() & ~1));
  if (auto indent = ctx.ss("Indent"))
    if (std::optional<int64_t> n = integerOf(*indent); n && *n >= 0 && *n <= 15)
      format.SetTextIndent(uint8_t(*n));
  if (auto shrink = ctx.ss("ShrinkToFit"))
    format.SetTextControl(
        uint8_t(*shrink == "1" ? format.TextControl() | 2 : format.TextControl() & ~2));
  if (auto vertical = ctx.ss("VerticalText"); vertical && *vertical == "1")
    format.SetTextRotationAngle(255);
  if (auto rotate = ctx.ss("Rotate"))
    if (std::optional<int64_t> n = integerOf(*rotate); n && *n >= -90 && *n <= 90)
      format.SetTextRotationAngle(uint8_t(*n >= 0 ? *n : 90 - *n));
}

void readProtection(ImportContext& ctx, CXFormat& format) {
  uint8_t protection = format.CellProtection();
  if (auto locked = ctx.ss("Protected"))
    protection = *locked == "0" ? protection & ~1 : protection | 1;
  if (auto hide = ctx.x("HideFormula"))
    protection = *hide == "1" ? protection | 2 : protection & ~2;
  format.SetCellProtection(protection);
}

// One Style: a new cell format, or (for "Default") the workbook's base font.
void importStyle(ImportContext& ctx, int depth) {
  const std::string id = ctx.ss("ID").value_or("");
  CXLSReadWrite& book = ctx.book;
  const bool isDefault = id == "Default";
  Ref<CXFormat> format;
  if (!isDefault) {
    // A style takes its parent's attributes, then its own.
    const int32_t parent = ctx.formatOf(ctx.ss("Parent"));
    const CXFormat* base = book.cellFormats.at(size_t(parent));
    format = base ? base->clone() : make<CXFormat>();
    format->SetType(xlXFormatNormal);
    format->setParentFormatIndex(0);
    format->SetKey(u"");
  }
  while (ctx.in.nextChild(depth)) {
    const std::string_view name = ctx.in.name();
    if (name == "Font") {
      if (isDefault) {
        if (CXFont* font0 = book.fonts.at(0)) readFont(ctx, *font0);
        continue;
      }
      const CXFont* current = book.fonts.at(size_t(format->FontIndex()));
      Ref<CXFont> font = current ? current->clone() : make<CXFont>();
      font->SetKey(u"");
      // A style's font is whole: a colour, style or script it does not name is the default.
      font->SetColorIndex(kAutomaticFontColor);
      font->SetStyle(xlFontStyleNone);
      font->SetUnderline(0);
      font->SetSubSuperScript(0);
      readFont(ctx, *font);
      format->SetFontIndex(fontIndexOf(book, *font));
    } else if (isDefault) {
      // The Normal format's alignment, which the default cell format and so every style
      // without an alignment of its own shares; the other parts are those of every new
      // workbook.
      if (name != "Alignment") continue;
      for (size_t i : {size_t(0), size_t(kDefaultCellFormat)})
        if (CXFormat* f = book.cellFormats.at(i)) readAlignment(ctx, *f);
    } else if (name == "Alignment") {
      readAlignment(ctx, *format);
    } else if (name == "Borders") {
      readBorders(ctx, *format, ctx.in.depth());
    } else if (name == "Interior") {
      readInterior(ctx, *format);
    } else if (name == "NumberFormat") {
      if (auto code = ctx.ss("Format")) format->SetNumberFormatIndex(numberFormatOf(book, *code));
    } else if (name == "Protection") {
      readProtection(ctx, *format);
    } else {
      ctx.skip(name);
    }
  }
  if (isDefault) {
    ctx.styles[id] = kDefaultCellFormat;
    return;
  }
  ctx.styles[id] = book.cellFormats.append(std::move(format));
}

}  // namespace

int32_t ImportContext::formatOf(const std::optional<std::string>& styleId) {
  if (!styleId) return kDefaultCellFormat;
  auto it = styles.find(*styleId);
  return it == styles.end() ? kDefaultCellFormat : it->second;
}

void importStyles(ImportContext& ctx) {
  for (const int depth = ctx.in.depth(); ctx.in.nextChild(depth);) {
    if (ctx.in.name() == "Style") importStyle(ctx, ctx.in.depth());
  }
}

std::optional<double> numberOf(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '+')) text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
    return std::nullopt;
  return v;
}

std::optional<int64_t> integerOf(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace kelda::xml
