// "Styles": the Default style from font 0, then the cell formats from position 21 on.
#include <string>

#include "kelda/format/palette.h"
#include "kelda/model/workbook.h"
#include "kelda/platform/automation/error.h"
#include "kelda/xml/export_context.h"
#include "kelda/xml/lookup_tables.h"
#include "kelda/xml/number_format_text.h"

namespace kelda::xml {

namespace {

// Borders in the order of the format, with the position each is written as.
struct BorderPlace {
  int32_t border;  // XlBordersIndex
  std::string_view position;
};
constexpr BorderPlace kBorderOrder[] = {
    {xlEdgeBottom, "Bottom"},         {xlEdgeLeft, "Left"},
    {xlEdgeRight, "Right"},           {xlEdgeTop, "Top"},
    {xlDiagonalDown, "DiagonalLeft"}, {xlDiagonalUp, "DiagonalRight"}};

void setColor(ExportContext& ctx, NodeId element, std::string_view name, int32_t index) {
  ctx.set(element, name, std::string_view(ColorText(CPalette::process().IndexToColor(index))));
}

// The alignment attributes as Excel writes them: the horizontal alignment when not general,
// the vertical one always, then indent, rotation and text control when set.
void setAlignment(ExportContext& ctx, NodeId alignment, const CXFormat& format) {
  const uint8_t rotation = format.TextRotationAngle();
  const uint8_t control = format.TextControl();
  if (format.HorizAlignment() != 0) {
    std::string_view horizontal = lookup(kHorizontalAlignments, format.HorizAlignment());
    if (!horizontal.empty()) ctx.set(alignment, "ss:Horizontal", horizontal);
  }
  std::string_view vertical = lookup(kVerticalAlignments, format.VertAlignment());
  if (!vertical.empty()) ctx.set(alignment, "ss:Vertical", vertical);
  if (format.TextIndent() != 0) ctx.set(alignment, "ss:Indent", format.TextIndent());
  // The record's 91-180 are the downward angles; 255 is text stacked letter by letter.
  if (rotation >= 1 && rotation <= 90)
    ctx.set(alignment, "ss:Rotate", rotation);
  else if (rotation >= 91 && rotation <= 180)
    ctx.set(alignment, "ss:Rotate", 90 - int32_t(rotation));
  if (control & 2) ctx.set(alignment, "ss:ShrinkToFit", 1);
  if (rotation == 255) ctx.set(alignment, "ss:VerticalText", 1);
  if (control & 1) ctx.set(alignment, "ss:WrapText", 1);
}

bool sameAlignment(const CXFormat& a, const CXFormat& b) {
  return a.HorizAlignment() == b.HorizAlignment() && a.VertAlignment() == b.VertAlignment() &&
         a.TextIndent() == b.TextIndent() && a.TextRotationAngle() == b.TextRotationAngle() &&
         (a.TextControl() & 3) == (b.TextControl() & 3);
}

// A style whose alignment is not the Default style's (that of the Normal format) writes it.
void exportAlignment(ExportContext& ctx, NodeId style, const CXFormat& format,
                     const CXFormat& normal) {
  if (sameAlignment(format, normal)) return;
  setAlignment(ctx, ctx.add(style, "Alignment"), format);
}

// The Default style is the workbook's Normal style: its alignment is that of cell format 0
// (bottom in every new workbook).
void exportDefaultStyle(ExportContext& ctx, NodeId styles, const CXFormat& normal,
                        const CXFont& font0) {
  NodeId style = ctx.add(styles, "Style");
  ctx.set(style, "ss:ID", "Default");
  ctx.set(style, "ss:Name", "Normal");
  setAlignment(ctx, ctx.add(style, "Alignment"), normal);
  ctx.add(style, "Borders");
  NodeId font = ctx.add(style, "Font");
  ctx.set(font, "ss:FontName", font0.Name());
  // The character set belongs to the Excel namespace, where readers look for it.
  ctx.set(font, "x:CharSet", font0.CharSet());
  ctx.set(font, "ss:Size", float(font0.pointSize()));
  // A colour of the palette; any other index (automatic, or one a damaged file gives) leaves
  // the font's colour to the reader.
  if (font0.ColorIndex() >= CPalette::kFirstIndex && font0.ColorIndex() <= CPalette::kLastIndex)
    setColor(ctx, font, "ss:Color", font0.ColorIndex());
  ctx.add(style, "Interior");
  ctx.add(style, "NumberFormat");
  ctx.add(style, "Protection");
}

void exportBorders(ExportContext& ctx, NodeId style, const CXFormat& format) {
  NodeId borders{};
  bool haveBorders = false;
  for (const BorderPlace& place : kBorderOrder) {
    const BorderLine& line = format.borders().at(size_t(place.border)).line();
    std::string_view lineStyle = lookup(kLineStyles, line.lineStyle);
    if (lineStyle.empty()) continue;  // no line, or a style the format has no word for
    if (!haveBorders) {
      borders = ctx.add(style, "Borders");
      haveBorders = true;
    }
    NodeId border = ctx.add(borders, "Border");
    ctx.set(border, "ss:Position", place.position);
    ctx.set(border, "ss:LineStyle", lineStyle);
    std::string_view weight = lookup(kLineWeights, line.lineStyle);
    if (!weight.empty()) ctx.set(border, "ss:Weight", weight);
    if (line.colorIndex != 0 && line.colorIndex != kAutomaticForeground)
      setColor(ctx, border, "ss:Color", line.colorIndex);
  }
}

void exportFont(ExportContext& ctx, NodeId style, const CXFormat& format,
                const CXLSReadWrite& book) {
  const int32_t index = format.FontIndex();
  if (index == 0) return;
  // A font the table does not hold (a damaged file can name one) exports no Font: what
  // was read must stay exportable.
  const CXFont* font = index > 0 ? book.fonts.at(size_t(index)) : nullptr;
  if (!font) return;
  NodeId element = ctx.add(style, "Font");
  ctx.set(element, "ss:FontName", font->Name());
  ctx.set(element, "x:CharSet", font->CharSet());
  ctx.set(element, "ss:Size", float(font->pointSize()));
  if (font->ColorIndex() != kAutomaticFontColor)
    setColor(ctx, element, "ss:Color", font->ColorIndex());
  const int32_t bits = font->Style();
  if (bits & xlFontStyleBold) ctx.set(element, "ss:Bold", 1);
  if (bits & xlFontStyleItalic) ctx.set(element, "ss:Italic", 1);
  if (std::string_view underline = underlineName(font->Underline()); !underline.empty())
    ctx.set(element, "ss:Underline", underline);
  if (bits & xlFontStyleStrikethrough) ctx.set(element, "ss:StrikeThrough", 1);
  if (font->SubSuperScript() == 1) ctx.set(element, "ss:VerticalAlign", "Superscript");
  if (font->SubSuperScript() == 2) ctx.set(element, "ss:VerticalAlign", "Subscript");
}

void exportInterior(ExportContext& ctx, NodeId style, const CXFormat& format) {
  const Fill& fill = format.interior().fill();
  std::string_view pattern = lookup(kPatterns, fill.pattern);
  if (pattern.empty()) return;  // no fill, or a pattern the format has no word for
  NodeId interior = ctx.add(style, "Interior");
  // A solid fill shows its pattern colour; the automatic colours are white.
  if (fill.pattern == xlPatternSolid) {
    setColor(ctx, interior, "ss:Color", fill.patternColorIndex);
    ctx.set(interior, "ss:Pattern", pattern);
  } else {
    setColor(ctx, interior, "ss:Color", fill.colorIndex);
    ctx.set(interior, "ss:Pattern", pattern);
    setColor(ctx, interior, "ss:PatternColor", fill.patternColorIndex);
  }
}

void exportNumberFormat(ExportContext& ctx, NodeId style, const CXFormat& format,
                        const CXLSReadWrite& book) {
  const int32_t id = format.NumberFormatIndex();
  if (id == 0) return;
  if (id < 0 || size_t(id) >= book.numberFormats.size()) return;  // likewise
  std::string code;
  ctx.set(ctx.add(style, "NumberFormat"), "ss:Format",
          formatText(book.numberFormats, size_t(id), code));
}

void exportProtection(ExportContext& ctx, NodeId style, const CXFormat& format) {
  // Locked without a hidden formula is the default.
  const uint8_t protection = format.CellProtection();
  if (protection == 1) return;
  NodeId element = ctx.add(style, "Protection");
  if (protection & 2) ctx.set(element, "x:HideFormula", "1");
  if (!(protection & 1)) ctx.set(element, "ss:Protected", "0");
}

}  // namespace

void exportStyles(ExportContext& ctx, NodeId workbook, const CXLSReadWrite& book,
                  const CXFont& font0) {
  NodeId styles = ctx.add(workbook, "Styles");
  // The Normal format, or a new one's defaults for a table without it.
  Ref<CXFormat> fallback = make<CXFormat>();
  const CXFormat* first = book.cellFormats.at(0);
  const CXFormat& normal = first ? *first : *fallback;
  exportDefaultStyle(ctx, styles, normal, font0);
  std::string id = "s";
  for (size_t i = kFirstStyleFormat; i < book.cellFormats.size(); ++i) {
    const CXFormat& format = *book.cellFormats.at(i);
    NodeId style = ctx.add(styles, "Style");
    id.resize(1);
    id += std::to_string(i);
    ctx.set(style, "ss:ID", id);
    exportAlignment(ctx, style, format, normal);
    exportBorders(ctx, style, format);
    exportFont(ctx, style, format, book);
    exportInterior(ctx, style, format);
    exportNumberFormat(ctx, style, format, book);
    exportProtection(ctx, style, format);
  }
}

}  // namespace kelda::xml
