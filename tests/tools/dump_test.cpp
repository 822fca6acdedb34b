// `kelda dump`: every corpus file that reads dumps to lines that parse and whose offsets
// follow each other; --sheet and --records choose what is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <sstream>
#include <vector>

#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/paths.h"
#include "tests/tools/run_tool.h"
#include "tools/workbook_file.h"

namespace kelda::test {
namespace {

// One record line: "OFFSET NUMBER NAME LENGTH[ key=value...]".
struct RecordLine {
  // Offset and number are printed in hexadecimal, length in decimal. The fields string keeps the
  // space that separates it from the length.
  uint32_t offset = 0;
  uint32_t number = 0;
  std::string name;
  uint32_t length = 0;
  std::string fields;
};

// Accepts exactly the given count of digits, with capital letters only. The check per character is
// needed because from_chars also takes lower case and stops without an error at the first
// character it cannot use: "00G1" would give 0.
bool parseHex(std::string_view s, size_t digits, uint32_t& value) {
  if (s.size() != digits) return false;
  for (char c : s)
    if (!(std::isdigit(uint8_t(c)) || (c >= 'A' && c <= 'F'))) return false;
  return std::from_chars(s.data(), s.data() + s.size(), value, 16).ec == std::errc();
}

// Pass a fresh RecordLine: on failure it may be partly filled, and on a line that ends after the
// length the getline below leaves fields as it was.
bool parseRecord(const std::string& line, RecordLine& r) {
  std::istringstream in(line);
  std::string offset, number, length;
  if (!(in >> offset >> number >> r.name >> length)) return false;
  if (!parseHex(offset, 8, r.offset) || !parseHex(number, 4, r.number)) return false;
  for (char c : r.name)
    if (!(std::isupper(uint8_t(c)) || std::isdigit(uint8_t(c)) || c == '-')) return false;
  // The end pointer must reach the end of the text, or a length such as "10x" would pass as 10.
  auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), r.length);
  if (ec != std::errc() || end != length.data() + length.size()) return false;
  // Extraction with >> stops before the space after the length, so the rest of the line starts
  // with that space, which the next check relies on.
  std::getline(in, r.fields);
  return r.fields.empty() || (r.fields[0] == ' ' && r.fields.find('=') != std::string::npos);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Dump, EveryCorpusFileThatReadsDumpsToLinesThatParse) {
  if (corpusFiles().empty()) GTEST_SKIP() << "no corpus";
  int dumped = 0;
  for (const auto& file : corpusFiles()) {
    auto failure = tools::readWorkbook(*make<CKeldaCtrl>(), file.string());
    // An encrypted workbook still has to dump, although it cannot be read without its password.
    // Files that fail for another reason are left out.
    if (failure && !failure->encrypted) continue;
    SCOPED_TRACE(file.filename().string());
    ToolRun run = runTool("dump " + shellQuoted(file.string()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("# ", 0), 0u) << lines[0];
    // Each record begins where the one before it ended, up to the last (which a damaged
    // file may cut short).
    uint64_t next = 0;
    size_t records = 0, substreams = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
      // A substream heading has no offset and leaves next alone, so the offsets must run on across
      // substreams.
      if (lines[i].rfind("== ", 0) == 0) {
        ++substreams;
        continue;
      }
      RecordLine r;
      ASSERT_TRUE(parseRecord(lines[i], r)) << "line " << i + 1 << ": " << lines[i];
      ASSERT_EQ(r.offset, next) << "line " << i + 1 << ": " << lines[i];
      // A record is a header of 4 bytes, two for the number and two for the length, and then its
      // data. One at offset 0 with length 16 puts the next at 20, printed as 00000014. The sum is
      // 64 bits wide so that it cannot wrap.
      next = uint64_t(r.offset) + 4 + r.length;
      ++records;
    }
    EXPECT_GT(records, 0u);
    EXPECT_GT(substreams, 0u);
    ++dumped;
  }
  // Files skipped above do not count, so a corpus where few files read fails here instead of
  // passing with little tested.
  EXPECT_GT(dumped, 100);
}

// A workbook of two sheets, "First" with a number and a text, "Second" with a number.
std::string writeSample(const std::filesystem::path& dir) {
  // The dump tests expect the exact cells, sheet names and indexes set here, so a change to the
  // sample needs one in their tables too.
  auto ctl = make<CKeldaCtrl>();
  ctl->InitContent();
  CXLSReadWrite& book = ctl->workbook();
  auto put = [&](CWorksheet& sheet, int row, int col, uint8_t type, automation::Variant value) {
    CellFields f;
    f.row = row;
    f.col = col;
    f.type = type;
    f.value = std::move(value);
    // This index is what the dump shows as xf=15.
    f.formatIndex = 15;
    sheet.cells().add(f);
  };
  CWorksheet& first = book.worksheets.appendNew(u"First");
  CWorksheet& second = book.worksheets.appendNew(u"Second");
  put(first, 0, 0, xlCellTypeFloat, automation::Variant::fromDouble(0.1));
  // A text cell holds the index of its string in the shared table, not the text. The first string
  // gets 0, hence sst=0 and total=1 unique=1 in the dump.
  put(first, 0, 2, xlCellTypeString, automation::Variant::fromInt32(ctl->AddSSTString(u"hi")));
  put(second, 3, 1, xlCellTypeFloat, automation::Variant::fromDouble(2.5));
  std::string path = (dir / "dump_sample.xls").string();
  // ASSERT_TRUE cannot be used in a function that returns a value, so the path is returned even if
  // the write failed.
  EXPECT_TRUE(ctl->write(fromUtf8(path)));
  return path;
}

TEST(Dump, SheetAndRecordsChooseWhatIsShown) {
  const std::string sample = shellQuoted(writeSample(scratchDir("dump_options")));
  struct Case {
    std::string arguments;
    std::vector<std::string> boundaries;  // the "== " lines, in order
    std::vector<std::string> names;       // the names record lines may have (empty: any)
    std::vector<std::string> fragments;   // text the output holds
  } cases[] = {
      {"",
       {"== globals", "== sheet 0 \"First\" (worksheet)", "== sheet 1 \"Second\" (worksheet)"},
       {},
       {" SST ", "total=1 unique=1", "LABELSST 10 row=0 col=2 xf=15 sst=0", "BOUNDSHEET",
        "name=\"Second\""}},
      {"--sheet Second",
       {"== sheet 1 \"Second\" (worksheet)"},
       {},
       {"row=3 col=1 xf=15 value=2.5"}},
      {"--sheet 0", {"== sheet 0 \"First\" (worksheet)"}, {}, {"value=0.1"}},
      {"--records labelsst,0x000A",
       {"== globals", "== sheet 0 \"First\" (worksheet)", "== sheet 1 \"Second\" (worksheet)"},
       {"LABELSST", "EOF"},
       {"sst=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ToolRun run = runTool("dump " + sample + " " + c.arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> boundaries;
    size_t records = 0;
    for (const std::string& line : linesOf(run.out)) {
      if (line.rfind("== ", 0) == 0) boundaries.push_back(line);
      // Headings and # lines are not records. An empty line is not skipped and fails to parse.
      if (line[0] == '#' || line[0] == '=') continue;
      RecordLine r;
      ASSERT_TRUE(parseRecord(line, r)) << line;
      ++records;
      // The case with --records mixes a name in lower case with a number in hexadecimal; 0x000A is
      // the EOF record, which ends every substream, so all three headings have a record below
      // them.
      if (!c.names.empty()) {
        EXPECT_NE(std::find(c.names.begin(), c.names.end(), r.name), c.names.end()) << line;
      }
    }
    // Comparing the whole list also catches a substream that should have been left out. Second
    // keeps its number 1 when shown alone.
    EXPECT_EQ(boundaries, c.boundaries);
    EXPECT_GT(records, 0u);
    for (const std::string& f : c.fragments)
      EXPECT_NE(run.out.find(f), std::string::npos) << f << " in\n" << run.out;
  }
}

// Exit code 1 stands for arguments that cannot be followed, 2 for a file that cannot be read.
TEST(Dump, RefusesWhatItCannotDo) {
  const auto dir = scratchDir("dump_refusals");
  const std::string sample = shellQuoted(writeSample(dir));
  struct Case {
    std::string arguments;
    int exitCode;
    std::string errorPart;
  } cases[] = {
      {"", 1, "dump: give one file"},
      {sample + " --sheet 9", 1, "no sheet named or numbered '9'"},
      {sample + " --records LABELSST,BOGUS", 1, "'BOGUS' is neither a record name nor a number"},
      {shellQuoted((dir / "none.xls").string()), 2, "none.xls: no such file"},
  };
  for (const Case& c : cases) {
    ToolRun run = runTool("dump " + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << c.arguments << ": " << run.err;
  }
}

}  // namespace
}  // namespace kelda::test
