// The kelda command as a user meets it: exit codes, one-sentence errors, help,
// and the subcommands on a workbook the test writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/storage/compound_file.h"
#include "tests/support/paths.h"
#include "tests/tools/run_tool.h"

namespace kelda::test {
namespace {

using automation::Variant;

// A small workbook: numbers, a text with a comma and quotes, a boolean, an error,
// a date, in two sheets.
std::string writeSample(const std::filesystem::path& dir) {
  auto ctl = make<CKeldaCtrl>();
  ctl->InitContent();
  CXLSReadWrite& book = ctl->workbook();
  CWorksheet& first = book.worksheets.appendNew(u"First");
  book.worksheets.appendNew(u"Second, too");
  auto put = [&](CWorksheet& sheet, int row, int col, uint8_t type, Variant value,
                 int32_t format = 15) {
    CellFields f;
    f.row = row;
    f.col = col;
    f.type = type;
    f.value = std::move(value);
    f.formatIndex = format;
    sheet.cells().add(f);
  };
  put(first, 0, 0, xlCellTypeFloat, Variant::fromDouble(0.1));
  put(first, 0, 2, xlCellTypeString, Variant::fromInt32(ctl->AddSSTString(u"a, \"b\"")));
  put(first, 1, 1, xlCellTypeBoolean, Variant::fromInt32(0));
  put(first, 2, 0, xlCellTypeError, Variant::fromInt32(7));
  put(*book.worksheets.at(1), 0, 0, xlCellTypeFloat, Variant::fromDouble(1e20));
  std::string path = (dir / "sample.xls").string();
  EXPECT_TRUE(ctl->write(fromUtf8(path)));
  return path;
}

TEST(Command, ExitCodesAndSentences) {
  auto dir = scratchDir("command_exit_codes");
  std::string sample = shellQuoted(writeSample(dir));
  std::string missing = shellQuoted((dir / "q1.xls").string());
  std::filesystem::copy_file(dir / "sample.xls", dir / "read-only.xls");
  std::filesystem::permissions(dir / "read-only.xls", std::filesystem::perms(0444));
  std::string readOnly = shellQuoted((dir / "read-only.xls").string());
  std::filesystem::create_directory(dir / "folder.xls");
  std::string folder = shellQuoted((dir / "folder.xls").string());
  struct Case {
    std::string arguments;
    int exitCode;
    std::string errorPart;  // expected in standard error ("" for none)
  } cases[] = {
      {"", 1, "usage: kelda COMMAND"},
      {"frobnicate", 1, "kelda: 'frobnicate' is not a command"},
      {"cat --bogus " + sample, 1, "kelda: cat: unknown option --bogus"},
      {"cat " + sample + " --format xml", 1, "--format xml is not csv, tsv or json"},
      {"cat " + sample + " --sheet Nope", 1, "no sheet named or numbered 'Nope'"},
      {"cat " + sample + " --codepage 12", 1, "--codepage 12 is not a supported code page"},
      {"cat " + missing, 2, "kelda: " + (dir / "q1.xls").string() + ": no such file\n"},
      {"info " + sample + " " + missing, 2, "q1.xls: no such file"},
      {"convert " + sample, 1, "give either -o OUT"},
      {"convert " + sample + " " + sample + " -o x.xls", 1, "-o takes one input"},
      {"convert " + sample + " -o " + shellQuoted((dir / "none" / "x.xls").string()), 3,
       "x.xls: the file cannot be created"},
      {"convert " + sample + " --out-dir " + sample, 3, "cannot create the directory"},
      {"convert " + sample + " -o " + readOnly, 3, "the file is read-only"},
      {"convert " + sample + " -o " + folder, 3, "it is a folder"},
      {"xml " + sample + " -o " + readOnly, 3, "the file is read-only"},
      {"--help", 0, ""},
      {"cat --help", 0, ""},
      {"info " + sample, 0, ""},
      {"xml " + sample + " -o " + shellQuoted((dir / "sample.xml").string()), 0, ""},
      {"xml " + missing, 2, "q1.xls: no such file"},
      {"xml " + sample + " -o " + shellQuoted((dir / "none" / "x.xml").string()), 3,
       "x.xml: the file cannot be written"},
  };
  for (const Case& c : cases) {
    ToolRun run = runTool(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.err;
    if (c.errorPart.empty()) {
      EXPECT_EQ(run.err, "") << c.arguments;
    } else {
      EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << c.arguments << "\n" << run.err;
    }
  }
}

TEST(Command, CatFormats) {
  auto dir = scratchDir("command_cat");
  std::string sample = shellQuoted(writeSample(dir));
  struct Case {
    std::string arguments;
    std::string out;
  } cases[] = {
      {"--sheet First", "0.1,,\"a, \"\"b\"\"\"\r\n,FALSE,\r\n#DIV/0!,,\r\n"},
      {"--sheet 0 --format tsv", "0.1\t\ta, \"b\"\n\tFALSE\t\n#DIV/0!\t\t\n"},
      {"--sheet 1 --format json", "[\n  [1e+20]\n]\n"},
      {"--sheet First --format json",
       "[\n  [0.1, null, \"a, \\\"b\\\"\"],\n  [null, false, null],\n  [\"#DIV/0!\", null, "
       "null]\n]\n"},
      {"--sheet 'Second, too'", "1e+20\r\n"},
      // General shows 1e+20 in scientific form; numbers become strings in JSON.
      {"--sheet 1 --formatted", "1E+20\r\n"},
      {"--sheet 1 --formatted --format json", "[\n  [\"1E+20\"]\n]\n"},
      {"",
       "# First\r\n0.1,,\"a, \"\"b\"\"\"\r\n,FALSE,\r\n#DIV/0!,,\r\n\r\n# Second, "
       "too\r\n1e+20\r\n"},
  };
  for (const Case& c : cases) {
    ToolRun run = runTool("cat " + sample + " " + c.arguments);
    EXPECT_EQ(run.exitCode, 0) << c.arguments << run.err;
    EXPECT_EQ(run.out, c.out) << c.arguments;
  }
}

TEST(Command, InfoJsonAndDemo) {
  auto dir = scratchDir("command_info");
  std::string sample = writeSample(dir);
  ToolRun info = runTool("info --json " + shellQuoted(sample));
  ASSERT_EQ(info.exitCode, 0) << info.err;
  for (const char* part :
       {"\"container\": \"compound document, stream Workbook\"", "\"version\": \"BIFF8\"",
        "\"encrypted\": false",
        "{\"name\": \"First\", \"usedRange\": \"A1:C3\", \"cells\": {\"number\": 1, "
        "\"text\": 1, \"boolean\": 1, \"error\": 1"})
    EXPECT_NE(info.out.find(part), std::string::npos) << part << "\n" << info.out;

  ToolRun demo = runTool("demo " + shellQuoted((dir / "demo").string()));
  ASSERT_EQ(demo.exitCode, 0) << demo.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "demo" / "demo.xls"));
  std::string xml = readFile(dir / "demo" / "demo.xml");
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?>", 0), 0u);
  EXPECT_NE(xml.find("Worksheet ss:Name=\"Sales\""), std::string::npos);
  EXPECT_NE(demo.out.find("- Sales: A1:D11"), std::string::npos) << demo.out;
}

// A file whose compound-file header has a wrong byte order mark still reads; info counts the
// defect and --json lists it.
TEST(Command, InfoShowsWhatTheReadWentPast) {
  auto dir = scratchDir("command_info_diagnostics");
  std::string sample = writeSample(dir);
  std::string bytes = readFile(sample);
  ASSERT_GT(bytes.size(), 0x1Du);
  bytes[0x1C] = '\xFF';
  bytes[0x1D] = '\xFF';
  std::ofstream(sample, std::ios::binary | std::ios::trunc) << bytes;

  ToolRun text = runTool("info " + shellQuoted(sample));
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("  diagnostics:    1\n"), std::string::npos) << text.out;
  ToolRun json = runTool("info --json " + shellQuoted(sample));
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_NE(json.out.find("\"diagnosticCount\": 1, \"diagnostics\": [{\"severity\": \"warning\", "
                          "\"stream\": \"compound file\", \"record\": null, \"recordNumber\": "
                          "null, \"offset\": null, \"found\": \"header: byte order mark 0xFFFF "
                          "(expected 0xFFFE)\""),
            std::string::npos)
      << json.out;
}

// `info` opens the file once and asks nothing else of its path (counted by strace: the calls
// that name the path, the command's own start aside, whatever the machine), a workbook file
// as an XML Spreadsheet file.
TEST(Command, InfoOpensTheFileOnce) {
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace cannot trace here";
  auto dir = scratchDir("command_info_opens");
  const std::string xls = writeSample(dir);
  const std::string xml = (dir / "sample.xml").string();
  {
    auto ctl = make<CKeldaCtrl>();
    ASSERT_EQ(ctl->read(fromUtf8(xls)).outcome, biff::ReadOutcome::Read);
    std::ofstream(xml, std::ios::binary) << ctl->writeXml();
  }
  const std::string log = (dir / "trace.txt").string();
  for (const std::string& file : {xls, xml}) {
    for (const char* options : {"", "--json "}) {
      SCOPED_TRACE(file + " " + options);
      // The leak checker of a sanitizer build cannot run under strace.
      ToolRun run = runShell(
          "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
          "strace -f -s 4096 -e trace=%file -o " +
          shellQuoted(log) + " " + shellQuoted(KELDA_TOOL) + " info " + options +
          shellQuoted(file));
      ASSERT_EQ(run.exitCode, 0) << run.err;
      std::istringstream trace(readFile(log));
      std::vector<std::string> calls;
      for (std::string line; std::getline(trace, line);)
        if (line.find("\"" + file + "\"") != std::string::npos &&
            line.find(" execve(") == std::string::npos)
          calls.push_back(line);
      ASSERT_EQ(calls.size(), 1u) << readFile(log);
      EXPECT_NE(calls[0].find("openat("), std::string::npos) << calls[0];
    }
  }
}

// `-o -` writes to standard output: the whole compound file, or the whole XML document.
TEST(Command, StandardOutputAsOutput) {
  auto dir = scratchDir("command_stdout");
  std::string sample = shellQuoted(writeSample(dir));
  ToolRun xls = runTool("convert " + sample + " -o -");
  ASSERT_EQ(xls.exitCode, 0) << xls.err;
  EXPECT_EQ(xls.out.rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 0), 0u);
  EXPECT_EQ(xls.out.size() % 512, 0u);
  ASSERT_EQ(
      runTool("convert " + sample + " -o " + shellQuoted((dir / "file.xls").string())).exitCode, 0);
  auto piped = storage::CompoundFile::parse(xls.out);
  auto file = storage::CompoundFile::openFile((dir / "file.xls").string());
  ASSERT_TRUE(piped && file);
  EXPECT_TRUE(piped->readStream(u"Workbook") == file->readStream(u"Workbook"));
  ToolRun xml = runTool("xml " + sample + " -o -");
  ASSERT_EQ(xml.exitCode, 0) << xml.err;
  EXPECT_EQ(xml.out, runTool("xml " + sample).out);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "-"));
}

}  // namespace
}  // namespace kelda::test
