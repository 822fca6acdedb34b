// `kelda xml IN [-o OUT]`: the XML Spreadsheet 2003 export of a workbook, as UTF-8.
#include <cstdio>
#include <fstream>

#include "tools/command.h"
#include "tools/workbook_file.h"

namespace kelda::tools {
namespace {

constexpr OptionSpec kOptions[] = {{"output", 'o', true}, {"codepage", 0, true}, {"help", 'h', false}};

int runXml(const Arguments& args) {
  if (args.operands().size() != 1) fail(kUsage, "xml: give one file (see 'kelda xml --help')");
  auto ctl = openWorkbook(args.operands()[0]);
  std::string text;
  try {
    text = ctl->writeXml();
  } catch (const std::exception& e) {
    fail(kUnwritable, args.operands()[0] + ": the export stopped: " + e.what());
  }
  if (!args.has("output")) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
      fail(kUnwritable, "xml: standard output: cannot write");
    return kSuccess;
  }
  std::string out = args.value("output");
  std::ofstream file(out, std::ios::binary);
  file << text;
  file.close();
  if (!file) fail(kUnwritable, out + ": the file cannot be written");
  return kSuccess;
}

}  // namespace

const Command kXmlCommand{
    "xml", "the XML Spreadsheet 2003 export of a workbook",
    "usage: kelda xml IN [-o OUT] [--codepage N]\n"
    "\n"
    "Reads IN and writes its XML Spreadsheet 2003 export (UTF-8) to OUT, or to\n"
    "standard output. The export holds the settings, the palette, the cell formats as\n"
    "styles and per sheet its columns, rows, cells and view options; page setup,\n"
    "page breaks, panes, comments, hyperlinks and pictures are not part of it.\n"
    "\n"
    "  -o, --output OUT  the file to write\n"
    "  --codepage N      code page of 8-bit text in BIFF2-BIFF7 files without a\n"
    "                    CODEPAGE record (default 1252)\n",
    kOptions, runXml};

}  // namespace kelda::tools
