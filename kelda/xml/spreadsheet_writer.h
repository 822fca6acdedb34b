#pragma once
// The XML Spreadsheet 2003 export of a whole workbook: settings, palette, the cell
// formats from position 21 on as styles, and per worksheet its columns, rows, cells and
// print and view options (page setup, panes), comments and hyperlinks on their cells, and
// page breaks. Pictures are not part of the format: notWritten() counts them, with what the
// model does not keep.
//
//   kelda::CXLSReadWrite& book = ctl->workbook();
//   std::string xml = kelda::xml::writeXml(book);   // UTF-8, no byte-order mark
//
// The text starts with <?xml version="1.0"?> and <?mso-application progid="Excel.Sheet"?>,
// one line each, then the Workbook element on one line without indentation. Numbers are
// the shortest text that reads back as the same value (single precision for font sizes),
// colours "#RRGGBB". "Created" is the UTC clock of kelda/platform/machine/clock.h, which
// tests fix. "Author" and "Company" are not written: Linux keeps no registered owner or
// organisation to take them from.
//
// The export follows Excel's own XML Spreadsheet output: a number whose style has a date or
// time format is a DateTime holding the date itself (kelda/xml/date_time_text.h); number
// formats are written in Excel's spelling (kelda/xml/number_format_text.h); a style writes
// only what differs from the format's defaults (its alignment when it is not the Normal
// format's, every part of its font); columns and rows name their styles, and a cell without
// one under them names the Default style.
//
// The only change to the model is each worksheet's used range, recomputed first.
//
// A cell format from position 21 on whose FontIndex or NumberFormatIndex (when not 0)
// names a font or number format the workbook does not hold, as a damaged file can, writes
// no Font or NumberFormat. Values beyond the format's tables (an alignment, line style,
// pattern or drawing-objects value it has no word for, an error code that names no error)
// write nothing for that attribute or element.
#include <functional>
#include <string>
#include <string_view>

#include "kelda/platform/diagnostics.h"

namespace kelda {
class CXLSReadWrite;
}

namespace kelda::xml {

// Appends the document as UTF-8 to out.
void writeXml(CXLSReadWrite& book, std::string& out);
// Hands the document as UTF-8 to sink in pieces of a few hundred kilobytes, in order, as
// it is written: the whole text is never held in memory.
void writeXml(CXLSReadWrite& book, const std::function<void(std::string_view)>& sink);
std::string writeXml(CXLSReadWrite& book);
// The document as UTF-16 (what WriteXML returns to a host).
std::u16string writeXmlUtf16(CXLSReadWrite& book);

// What the export of a workbook leaves out, joined with ", ": what the model does not keep
// (read from the file), the pictures placed on its sheets, which the format cannot hold, and
// comments and hyperlinks with no Cell of their own and the ranges of hyperlinks beyond their
// first cell (kelda/xml/cell_notes.h): "2 pictures, a hyperlink that shares a cell or lies
// under a merged range"; empty when nothing is.
std::string notWritten(const CXLSReadWrite& book);
// The same as the export's diagnostics: one warning "not written: 2 pictures, ..." when
// anything is left out, none otherwise.
Diagnostics exportDiagnostics(const CXLSReadWrite& book);

}  // namespace kelda::xml
