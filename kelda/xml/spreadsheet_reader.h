#pragma once
// Reading XML Spreadsheet 2003 (the format of the export, and of Excel's "XML Spreadsheet"
// files) into a workbook: the document properties' author, the palette, the workbook
// settings and window, the styles as fonts, number formats and cell formats, and per worksheet
// its columns, rows, cells of every Data type (ss:Index gaps included), merged ranges and
// view options. Our own export reads back to a workbook that exports the same text.
//
//   kelda::xml::XmlReadResult r = kelda::xml::readXml(bytes, book);
//   if (!r.read) std::puts(r.message.c_str());
//
// What the format holds and the model does not (formulas, comments, conditional formats,
// data validation, print settings, panes) is passed over and counted in the diagnostics. A
// cell beyond the grid of 65,536 rows by 256 columns is skipped and counted. A style colour
// that the palette does not hold takes the nearest palette colour.
#include <string>
#include <string_view>

#include "kelda/platform/diagnostics.h"

namespace kelda {
class CXLSReadWrite;
}

namespace kelda::xml {

// Whether the bytes begin like an XML Spreadsheet 2003 document: an XML document (after an
// optional byte-order mark and white space) whose first kilobytes name the format's
// namespace or its mso-application progid.
bool looksLikeXmlSpreadsheet(std::string_view bytes);

struct XmlReadResult {
  bool read = false;
  std::string message;  // why it was not read: one sentence
  Diagnostics diagnostics;
};

// Empties the workbook, gives it the default content of a new workbook, then reads the
// document into it. A document that is not well formed, or whose root is not a Workbook of
// the format, is not read (what was read before the fault stays).
XmlReadResult readXml(std::string_view bytes, CXLSReadWrite& book);

}  // namespace kelda::xml
