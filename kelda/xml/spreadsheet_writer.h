#pragma once
// The XML Spreadsheet 2003 export of a whole workbook: settings, palette, the cell
// formats from position 21 on as styles, and per worksheet its columns, rows, cells and
// view options. Page setup, page breaks, panes, comments, hyperlinks and pictures are
// not part of the format's export.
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
// The only change to the model is each worksheet's used range, recomputed first.
//
// Errors (kelda::Error, E_INVALIDARG): a cell format from position 21 on whose FontIndex
// (when not 0) is not a position of the font table, or whose NumberFormatIndex (when not
// 0) is not an id of the number-format list. Values beyond the format's tables (an
// alignment, line style, pattern or drawing-objects value it has no word for, an error
// code that names no error) write nothing for that attribute or element.
#include <string>

namespace kelda {
class CXLSReadWrite;
}

namespace kelda::xml {

// Appends the document as UTF-8 to out.
void writeXml(CXLSReadWrite& book, std::string& out);
std::string writeXml(CXLSReadWrite& book);
// The document as UTF-16 (what WriteXML returns to a host).
std::u16string writeXmlUtf16(CXLSReadWrite& book);

}  // namespace kelda::xml
