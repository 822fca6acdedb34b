// `kelda xml IN [-o OUT]`: the XML Spreadsheet 2003 export of a workbook, as UTF-8.
#include <cstdio>

#include "kelda/platform/storage/atomic_file.h"

#include "tools/command.h"
#include "tools/password_source.h"
#include "tools/workbook_file.h"

namespace kelda::tools {
namespace {

constexpr OptionSpec kOptions[] = {
    {"output", 'o', true}, {"codepage", 0, true}, kPasswordFileOption, {"help", 'h', false}};

// The export straight into OUT as it is made, through a temporary file that replaces OUT
// only when the whole export is there (a failed export leaves OUT as it was).
int writeFile(CKeldaCtrl& ctl, const std::string& in, const std::string& out) {
  bool fileFailed = true;  // until the export runs: creating the file failed
  try {
    storage::AtomicFile file(out);
    fileFailed = false;
    ctl.writeXml([&](std::string_view piece) {
      fileFailed = true;
      file.write(piece);
      fileFailed = false;
    });
    fileFailed = true;
    file.commit();
  } catch (const std::exception& e) {
    if (fileFailed) fail(kUnwritable, out + ": the file cannot be written (" + e.what() + ")");
    fail(kUnwritable, in + ": the export stopped: " + e.what());
  }
  return kSuccess;
}

int runXml(const Arguments& args) {
  if (args.operands().size() != 1) fail(kUsage, "xml: give one file (see 'kelda xml --help')");
  const std::string& in = args.operands()[0];
  const std::optional<biff::crypto::Password> password = passwordFrom(args);
  auto ctl = openWorkbook(in, nullptr, password ? &*password : nullptr);
  if (args.has("output") && args.value("output") != "-")
    return writeFile(*ctl, in, args.value("output"));
  // Standard output gets nothing from an export that stops halfway.
  std::string text;
  try {
    text = ctl->writeXml();
  } catch (const std::exception& e) {
    fail(kUnwritable, in + ": the export stopped: " + e.what());
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    fail(kUnwritable, "xml: standard output: cannot write");
  return kSuccess;
}

}  // namespace

const Command kXmlCommand{
    "xml", "the XML Spreadsheet 2003 export of a workbook",
    "usage: kelda xml IN [-o OUT] [--codepage N] [--password-file FILE]\n"
    "\n"
    "Reads IN and writes its XML Spreadsheet 2003 export (UTF-8) to OUT, or to\n"
    "standard output. The export holds the settings, the palette, the cell formats as\n"
    "styles and per sheet its columns, rows, cells and view options; page setup,\n"
    "page breaks, panes, comments, hyperlinks and pictures are not part of it.\n"
    "\n"
    "  -o, --output OUT  the file to write, replaced all at once when the export is\n"
    "                    complete (a read-only file, a folder, a device or a FIFO is\n"
    "                    refused); - or no -o for standard output\n"
    "  --codepage N      code page of 8-bit text in BIFF2-BIFF7 files without a\n"
    "                    CODEPAGE record (default 1252)\n"
    "  --password-file FILE\n"
    "                    the password of an encrypted IN: the first line of FILE\n"
    "                    (else the environment variable KELDA_PASSWORD)\n",
    kOptions, runXml};

}  // namespace kelda::tools
