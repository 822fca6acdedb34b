// `kelda xml IN [-o OUT]`: the XML Spreadsheet 2003 export of a workbook, as UTF-8.
#include <cstdio>

#include "tools/command.h"
#include "tools/password_source.h"
#include "tools/workbook_file.h"
#include "tools/workbook_output.h"

namespace kelda::tools {
namespace {

constexpr OptionSpec kOptions[] = {
    {"output", 'o', "OUT",
     "the file to write, replaced all at once when the export is complete (a read-only file, a "
     "folder, a device or a FIFO is refused); - or no -o for standard output"},
    kCodepageOption,
    kPasswordFileOption,
    kHelpOption};

// A named OUT is written by writeWorkbookAs; without one, or with "-", the whole export is built
// in memory first.
int runXml(const Arguments& args) {
  // Reading operands()[0] below relies on usage() not returning.
  if (args.operands().size() != 1) args.usage("give one file");
  const std::string& in = args.operands()[0];
  const std::optional<biff::crypto::Password> password = passwordFrom(args);
  // A null password pointer means that none was given.
  auto ctl = openWorkbook(in, nullptr, password ? &*password : nullptr);
  if (args.has("output") && args.value("output") != "-") {
    writeWorkbookAs(*ctl, OutputKind::Xml, in, args.value("output"));
    // Comes after the write, so an export that fails with an exception does not also report what
    // was left out.
    sayWhatIsNotWritten(*ctl, in, OutputKind::Xml);
    return kSuccess;
  }
  // Standard output gets nothing from an export that stops halfway.
  std::string text = xmlText(*ctl, in);
  // The result of fwrite is not needed: a short write sets the stream's error flag, which ferror
  // reports below. The flush matters because buffered text may meet a full disk only then.
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    fail(kUnwritable, "xml: standard output: cannot write");
  sayWhatIsNotWritten(*ctl, in, OutputKind::Xml);
  return kSuccess;
}

}  // namespace

// The usage line spells out the options by hand, so a change to kOptions has to be repeated here.
const Command kXmlCommand{
    "xml",
    "the XML Spreadsheet 2003 export of a workbook",
    "kelda xml IN [-o OUT] [--codepage N] [--password-file FILE]",
    "Reads IN ('-' reads standard input) and writes its XML Spreadsheet 2003 export\n"
    "(UTF-8) to OUT, or to standard output. The export holds the settings, the palette,\n"
    "the cell formats as styles and per sheet its columns, rows and cells with their\n"
    "comments and hyperlinks, panes, page setup, page breaks and view options. Pictures\n"
    "are not part of the format, nor is what the file holds that is not read (charts,\n"
    "data validation ...): one line on standard error says what is left out. On a terminal, the "
    "export of a workbook of a million "
    "cells or more\n"
    "shows how far it has come on standard error.",
    kOptions,
    runXml};

}  // namespace kelda::tools
