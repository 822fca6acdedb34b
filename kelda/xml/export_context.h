#pragma once
// What the parts of the XML Spreadsheet export share: the document being built,
// element helpers, the colour text and the interned names of the per-cell hot path.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "kelda/format/date_parts.h"
#include "kelda/platform/xmldom/document.h"

namespace kelda {
class CXFont;
class CXLSReadWrite;
class CWorksheet;
}  // namespace kelda

namespace kelda::xml {

using xmldom::Name;
using xmldom::NodeId;
using xmldom::Value;

// "#RRGGBB" of a 0x00BBGGRR colour (red in the low byte). -1, the colour of an index
// outside the palette, gives white.
class ColorText {
 public:
  explicit ColorText(int32_t bgr);
  operator std::string_view() const { return {text_.data(), text_.size()}; }

 private:
  std::array<char, 7> text_;
};

// The first cell format that becomes a style: 0 to 20 are the default style and the
// built-in formats of every workbook.
inline constexpr size_t kFirstStyleFormat = 21;

class ExportContext {
 public:
  ExportContext();
  // The date formats and date system of a workbook.
  void setDates(const CXLSReadWrite& book);

  // A new element appended as the last child of parent.
  NodeId add(NodeId parent, Name name) {
    NodeId e = doc.createElement(name);
    doc.appendChild(parent, e);
    return e;
  }
  NodeId add(NodeId parent, std::string_view name) { return add(parent, doc.name(name)); }
  // A new element with text.
  NodeId addText(NodeId parent, std::string_view name, const Value& text) {
    NodeId e = add(parent, name);
    doc.setText(e, text);
    return e;
  }
  void set(NodeId element, std::string_view name, const Value& value) {
    doc.setAttribute(element, name, value);
  }
  void set(NodeId element, Name name, const Value& value) {
    doc.setAttribute(element, name, value);
  }

  xmldom::Document doc;
  // By cell-format position: the parts of a date its number format shows, which make its
  // numbers DateTime data. The workbook's date system counts the serials.
  std::vector<DateParts> dateFormats;
  bool system1904 = false;
  // Names used once per row or cell.
  const Name row, cell, data, index, styleId, type, mergeAcross, mergeDown, formula, arrayRange,
      autoFitHeight, height, hidden;
  // Names of a cell's link and comment.
  const Name href, hrefScreenTip, comment, author, showAlways, commentData, xmlns;
};

// The font that stands for font 0 (the Default style's font and the unit of column
// widths): font 0 of the table, or a new font's defaults when the table is empty.
const CXFont& baseFont(const CXLSReadWrite& book, const CXFont& fallback);

// "Styles": the Default style, then one style per cell format from 21 on.
void exportStyles(ExportContext& ctx, NodeId workbook, const CXLSReadWrite& book,
                  const CXFont& font0);
// "PageSetup", "FitToPage" and "Print" of the worksheet options: what differs from the
// format's defaults (kelda/xml/page_defaults.h).
void exportPageSetup(ExportContext& ctx, NodeId options, const CWorksheet& sheet);
void exportPrint(ExportContext& ctx, NodeId options, const CWorksheet& sheet);
// "PageBreaks" after the options, when the sheet has manual page breaks.
void exportPageBreaks(ExportContext& ctx, NodeId worksheet, const CWorksheet& sheet);

// One "Worksheet" with its table and options; zeroWidth is the pixel width of "0" in
// font 0 on the screen, the unit of column widths; `selected` for the active sheet.
void exportWorksheet(ExportContext& ctx, NodeId workbook, CWorksheet& sheet,
                     const CXLSReadWrite& book, int zeroWidth, bool selected);

}  // namespace kelda::xml
