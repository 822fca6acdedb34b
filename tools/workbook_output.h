#pragma once
// Writing a workbook read into a control as one of the kinds `kelda convert` and `kelda xml`
// make: BIFF8, XML Spreadsheet 2003 or CSV (every sheet, each after a line '# NAME' when
// there are several). A failure ends the command: exit code 3 and the sentence.
#include <cstdio>
#include <string>
#include <string_view>

#include "kelda/control/control.h"

namespace kelda::tools {

enum class OutputKind { Xls, Xml, Csv };

// "xls", "xml" or "csv"; false for anything else.
bool parseOutputKind(std::string_view name, OutputKind& out);
// The kind an output name's extension gives (.xml, .csv, in any case); BIFF8 for others.
OutputKind outputKindOf(std::string_view path);
// ".xls", ".xml", ".csv"
const char* outputExtension(OutputKind kind);

// Writes `ctl`'s workbook (read from `in`) to `out`, which is replaced only by a whole
// output. On a terminal, an export of a workbook of a million cells or more shows how far
// it has come on standard error.
void writeWorkbookAs(CKeldaCtrl& ctl, OutputKind kind, const std::string& in,
                     const std::string& out);

// The XML Spreadsheet export or the CSV of `ctl`'s workbook written to `out` as it is made
// (for `-o -`).
void writeWorkbookTo(CKeldaCtrl& ctl, OutputKind kind, const std::string& in, std::FILE* out);

// The XML Spreadsheet export as text, for standard output (with the same progress line).
std::string xmlText(CKeldaCtrl& ctl, const std::string& in);

// After a write of a kind: one line on standard error, "kelda: IN: not written: 2 charts, a
// VBA project", when the workbook read from `in` held what the model does not keep (and,
// for XML Spreadsheet, pictures, which the format cannot hold).
void sayWhatIsNotWritten(const CKeldaCtrl& ctl, const std::string& in, OutputKind kind);

}  // namespace kelda::tools
