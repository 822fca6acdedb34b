// The kelda command as a user meets it: exit codes, one-sentence errors, help,
// and the subcommands on a workbook the test writes.
#include <gtest/gtest.h>

#include <algorithm>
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
  // `first` is used again after the second sheet is appended, so appendNew must leave earlier
  // sheets where they are.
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
  // The first sheet holds 0.1 in A1, the text in C1, FALSE in B2 and #DIV/0! in A3, so its used
  // range is A1:C3 with gaps; the expected outputs below depend on this layout. The text cell
  // stores the index AddSSTString returns, not the text, and the boolean and the error are stored
  // as the numbers 0 and 7.
  put(first, 0, 0, xlCellTypeFloat, Variant::fromDouble(0.1));
  put(first, 0, 2, xlCellTypeString, Variant::fromInt32(ctl->AddSSTString(u"a, \"b\"")));
  put(first, 1, 1, xlCellTypeBoolean, Variant::fromInt32(0));
  put(first, 2, 0, xlCellTypeError, Variant::fromInt32(7));
  put(*book.worksheets.at(1), 0, 0, xlCellTypeFloat, Variant::fromDouble(1e20));
  std::string path = (dir / "sample.xls").string();
  // A gtest ASSERT needs a void function, so a failed write is only recorded here and the path is
  // returned all the same.
  EXPECT_TRUE(ctl->write(fromUtf8(path)));
  return path;
}

TEST(Command, ExitCodesAndSentences) {
  auto dir = scratchDir("command_exit_codes");
  // The arguments go through a shell, as the redirections in later tests show, so each path is
  // quoted once here.
  std::string sample = shellQuoted(writeSample(dir));
  std::string missing = shellQuoted((dir / "q1.xls").string());
  std::filesystem::copy_file(dir / "sample.xls", dir / "read-only.xls");
  std::filesystem::permissions(dir / "read-only.xls", std::filesystem::perms(0444));
  std::string readOnly = shellQuoted((dir / "read-only.xls").string());
  // A folder with a workbook's name, so that the refusal has to come from what the path is and not
  // from its extension.
  std::filesystem::create_directory(dir / "folder.xls");
  std::string folder = shellQuoted((dir / "folder.xls").string());
  // The cases fix the meaning of the codes: 0 for success, 1 for a wrong command line, 2 for an
  // input that cannot be read and 3 for an output that cannot be written. With several inputs one
  // unreadable file is enough for 2, as `info` on the sample and a missing file shows.
  struct Case {
    std::string arguments;
    int exitCode;
    std::string errorPart;  // expected in standard error ("" for none)
  } cases[] = {
      {"", 1, "usage: kelda COMMAND"},
      {"frobnicate", 1, "kelda: 'frobnicate' is not a command"},
      {"cat --bogus " + sample, 1, "kelda: cat: unknown option --bogus"},
      {"cat " + sample + " --format xml", 1, "--format xml is not csv, tsv, json or jsonl"},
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
      {"cat " + sample + " --quote some", 1, "--quote some is not minimal, all or none"},
      {"cat " + sample + " --format tsv --delimiter ';'", 1, "--delimiter is for --format csv"},
      {"cat " + sample + " --format json --bom", 1, "--bom is for --format csv or tsv"},
      {"cat " + sample + " --header-row 2", 1, "--header-row is for --format jsonl"},
      {"cat " + sample + " --delimiter ab", 1, "--delimiter ab is not one character"},
      {"cat " + sample + " --range A0:B2", 1, "--range A0:B2 is not a range"},
      {"cat " + sample + " --skip-rows -1", 1, "--skip-rows -1 is not a number"},
      {"cat " + sample + " --format jsonl", 1, "jsonl on standard output takes one sheet"},
      {"cat " + sample + " --sheet 0 --sheet 9", 1, "no sheet named or numbered '9'"},
      {"cat " + sample + " --sheet 0 --format jsonl", 0, ""},
      {"cat " + sample + " --format json --sheet 0 --quote all", 1, "--quote is for --format csv"},
      {"sheets", 1, "sheets: give one file"},
      {"sheets " + missing, 2, "q1.xls: no such file"},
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
    // An empty string is found in every text, so a case that expects no error needs its own check
    // that standard error is empty.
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
  // Rows are as wide as the used range, so the row with only B2 filled prints as ",FALSE,". CSV
  // ends its lines with CR LF by default and TSV with LF. A range outside the used cells prints
  // nothing as CSV, while JSON still lists the sheet with empty rows. With A1:B3, --header-row 2
  // and --skip-rows 1 both make row 2 the header, which leaves row 3 as the only object.
  struct Case {
    std::string arguments;
    std::string out;
  } cases[] = {
      {"--sheet First", "0.1,,\"a, \"\"b\"\"\"\r\n,FALSE,\r\n#DIV/0!,,\r\n"},
      {"--sheet 0 --format tsv", "0.1\t\ta, \"b\"\n\tFALSE\t\n#DIV/0!\t\t\n"},
      // JSON is a list of sheets however many are asked for.
      {"--sheet 1 --format json", "[\n{\"name\": \"Second, too\", \"rows\": [\n  [1e+20]\n]}\n]\n"},
      {"--sheet First --format json",
       "[\n{\"name\": \"First\", \"rows\": [\n  [0.1, null, \"a, \\\"b\\\"\"],\n  [null, false, "
       "null],\n  [\"#DIV/0!\", null, null]\n]}\n]\n"},
      {"--sheet 'Second, too'", "1e+20\r\n"},
      // General shows 1e+20 in scientific form; numbers become strings in JSON.
      {"--sheet 1 --formatted", "1E+20\r\n"},
      {"--sheet 1 --formatted --format json",
       "[\n{\"name\": \"Second, too\", \"rows\": [\n  [\"1E+20\"]\n]}\n]\n"},
      {"",
       "# First\r\n0.1,,\"a, \"\"b\"\"\"\r\n,FALSE,\r\n#DIV/0!,,\r\n\r\n# Second, "
       "too\r\n1e+20\r\n"},
      // Sheets in the order asked, headed because there are two; the line ending chosen.
      {"--sheet 1 --sheet First --line-ending lf",
       "# Second, too\n1e+20\n\n# First\n0.1,,\"a, \"\"b\"\"\"\n,FALSE,\n#DIV/0!,,\n"},
      {"--sheet 0 --delimiter ';' --quote all",
       "\"0.1\";\"\";\"a, \"\"b\"\"\"\r\n\"\";\"FALSE\";\"\"\r\n\"#DIV/0!\";\"\";\"\"\r\n"},
      {"--sheet 0 --delimiter tab --quote none --range A1:B2", "0.1\t\r\n\tFALSE\r\n"},
      {"--sheet 0 --bom --format tsv --line-ending crlf --skip-rows 2",
       "\xEF\xBB\xBF#DIV/0!\t\t\r\n"},
      // The table starts at the range's first cell and ends at its last used row and column.
      {"--sheet 0 --range B1:Z2", ",\"a, \"\"b\"\"\"\r\nFALSE,\r\n"},
      {"--sheet 0 --range c1", "\"a, \"\"b\"\"\"\r\n"},
      {"--sheet 0 --range D5:E9", ""},
      {"--sheet 0 --format json --range D5", "[\n{\"name\": \"First\", \"rows\": []}\n]\n"},
      // JSON lines keyed by the header row; an empty key is the column's letters.
      {"--sheet 0 --format jsonl",
       "{\"0.1\": null, \"B\": false, \"a, \\\"b\\\"\": null}\n"
       "{\"0.1\": \"#DIV/0!\", \"B\": null, \"a, \\\"b\\\"\": null}\n"},
      {"--sheet 0 --format jsonl --header-row 2 --range A1:B3",
       "{\"A\": \"#DIV/0!\", \"FALSE\": null}\n"},
      {"--sheet 0 --format jsonl --skip-rows 1 --range A1:B3",
       "{\"A\": \"#DIV/0!\", \"FALSE\": null}\n"},
  };
  for (const Case& c : cases) {
    ToolRun run = runTool("cat " + sample + " " + c.arguments);
    EXPECT_EQ(run.exitCode, 0) << c.arguments << run.err;
    // Compares the whole output, so line endings, the byte order mark and the final newline count
    // too.
    EXPECT_EQ(run.out, c.out) << c.arguments;
  }
}

// Standard input is read as a file is; --quote none counts the fields it leaves unquoted.
TEST(Command, CatFromStandardInputAndUnquotedFields) {
  auto dir = scratchDir("command_cat_stdin");
  std::string sample = shellQuoted(writeSample(dir));
  ToolRun fromFile = runTool("cat " + sample);
  // The dash stands for standard input, which the shell connects to the same file.
  ToolRun fromInput = runTool("cat - <" + sample);
  ASSERT_EQ(fromInput.exitCode, 0) << fromInput.err;
  EXPECT_EQ(fromInput.out, fromFile.out);
  // Empty input ends with the code of an unreadable file, not with an empty table.
  EXPECT_EQ(runTool("cat - </dev/null").exitCode, 2);
  ToolRun unquoted = runTool("cat --quote none --sheet 0 " + sample);
  EXPECT_EQ(unquoted.exitCode, 0);
  EXPECT_EQ(unquoted.out, "0.1,,a, \"b\"\r\n,FALSE,\r\n#DIV/0!,,\r\n");
  // Only the text in C1 holds a comma and quotes, so the count is 1. It is a notice on standard
  // error and the exit code stays 0.
  EXPECT_NE(unquoted.err.find("1 fields hold the delimiter"), std::string::npos) << unquoted.err;
}

// --out-dir writes a file per sheet, named after the sheet made safe for a file system, in
// the shape standard output has for that one sheet.
TEST(Command, CatOutDir) {
  auto dir = scratchDir("command_cat_out_dir");
  auto ctl = make<CKeldaCtrl>();
  ctl->InitContent();
  CXLSReadWrite& book = ctl->workbook();
  // The first three names have a leading dot, a slash and a tab, each replaced by an underscore in
  // the file name. "a/b" thereby becomes a_b, which the fourth sheet already has as its real name,
  // so that later sheet gets "a_b (2)".
  const std::u16string names[] = {u".hidden", u"a/b", u"tab\tin", u"a_b"};
  for (const std::u16string& name : names) {
    CWorksheet& sheet = book.worksheets.appendNew(name);
    CellFields f;
    f.type = xlCellTypeFloat;
    // The value is the length of the name, so the sheets differ: ".hidden" has 7 characters, the 7
    // expected in the first file.
    f.value = automation::Variant::fromDouble(double(name.size()));
    f.formatIndex = 15;
    sheet.cells().add(f);
  }
  std::string path = (dir / "names.xls").string();
  ASSERT_TRUE(ctl->write(fromUtf8(path)));
  // `files` lists names that must exist and need not be complete: the JSON case names two of the
  // four. With --header-row 1 the only row becomes the header, so no object is left and the first
  // file is empty.
  struct Case {
    std::string options;
    std::vector<std::string> files;
    std::string first;  // the content of the first file
  } cases[] = {
      {"", {"_hidden.csv", "a_b.csv", "tab_in.csv", "a_b (2).csv"}, "7\r\n"},
      {"--format json",
       {"_hidden.json", "a_b.json"},
       "[\n{\"name\": \".hidden\", \"rows\": [\n  [7]\n]}\n]\n"},
      {"--format jsonl --header-row 1", {"_hidden.jsonl"}, ""},
      {"--format tsv --bom",
       {"_hidden.tsv"},
       "\xEF\xBB\xBF"
       "7\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    auto out = dir / "out";
    // Removed before each case so that files of the case before cannot satisfy the checks. The
    // command therefore also has to create the folder itself.
    std::filesystem::remove_all(out);
    ToolRun run = runTool("cat " + shellQuoted(path) + " --out-dir " + shellQuoted(out.string()) +
                          " " + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    for (const std::string& file : c.files)
      EXPECT_TRUE(std::filesystem::exists(out / file)) << file;
    EXPECT_EQ(readFile(out / c.files[0]), c.first);
  }
  // The workbook itself is given as the output folder; a path that is already a file cannot become
  // one.
  ToolRun blocked = runTool("cat " + shellQuoted(path) + " --out-dir " + shellQuoted(path));
  EXPECT_EQ(blocked.exitCode, 3);
}

// convert writes what --to names, or else what the output name's extension says; an XML
// Spreadsheet file converts back to BIFF8.
TEST(Command, ConvertToEveryKind) {
  auto dir = scratchDir("command_convert_to");
  std::string sample = shellQuoted(writeSample(dir));
  // The sample as CSV serves as the expected content of the CSV outputs and again for the round
  // trip at the end.
  std::string csv = runTool("cat " + sample).out;
  auto out = [&](const std::string& name) { return (dir / name).string(); };
  // The cases set name and option against each other: a.CSV shows that the extension counts in
  // upper case too, and a.csv with --to xml must hold XML because the option wins. The .xls output
  // is known by the first four bytes of the compound file signature.
  struct Case {
    std::string options;
    std::string file;
    std::string starts;  // the output's first bytes
  } cases[] = {
      {"-o " + shellQuoted(out("a.xml")), "a.xml", "<?xml version=\"1.0\"?>"},
      {"-o " + shellQuoted(out("a.CSV")), "a.CSV", csv},
      {"-o " + shellQuoted(out("a.out")) + " --to csv", "a.out", csv},
      {"-o " + shellQuoted(out("a.csv")) + " --to xml", "a.csv", "<?xml version=\"1.0\"?>"},
      {"-o " + shellQuoted(out("a.xls")), "a.xls", "\xD0\xCF\x11\xE0"},
      {"--out-dir " + shellQuoted(out("dir")) + " --to xml", "dir/sample.xml", "<?xml"},
      {"--out-dir " + shellQuoted(out("dir")) + " --to csv", "dir/sample.csv", csv},
  };
  for (const Case& c : cases) {
    ToolRun run = runTool("convert " + sample + " " + c.options);
    ASSERT_EQ(run.exitCode, 0) << c.options << run.err;
    // rfind with position 0 can match only at the start, so 0 means that the file begins with
    // `starts`.
    EXPECT_EQ(readFile(dir / c.file).rfind(c.starts, 0), 0u) << c.options;
  }
  // Reads the a.xml that the first case wrote, so this must come after the loop. Equal CSV before
  // and after shows that values, sheet names and sheet order survive the way through XML.
  ToolRun back =
      runTool("convert " + shellQuoted(out("a.xml")) + " -o " + shellQuoted(out("b.xls")));
  ASSERT_EQ(back.exitCode, 0) << back.err;
  EXPECT_EQ(runTool("cat " + shellQuoted(out("b.xls"))).out, csv);
  EXPECT_EQ(runTool("convert " + sample + " --to pdf -o x").exitCode, 1);
}

TEST(Command, SheetsAndUnreadableInfo) {
  auto dir = scratchDir("command_sheets");
  std::string sample = shellQuoted(writeSample(dir));
  ToolRun text = runTool("sheets " + sample);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // The fields are separated by tabs, so the comma in the second name needs no quotes. A sheet
  // with one cell still gives its range in full, A1:A1.
  EXPECT_EQ(text.out,
            "0\tFirst\tworksheet\tvisible\tA1:C3\n1\tSecond, too\tworksheet\tvisible\tA1:A1\n");
  ToolRun json = runTool("sheets --json - <" + sample);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(json.out,
            "[\n  {\"index\": 0, \"name\": \"First\", \"kind\": \"worksheet\", \"visibility\": "
            "\"visible\", \"usedRange\": "
            "\"A1:C3\"},\n  {\"index\": 1, \"name\": \"Second, too\", \"kind\": \"worksheet\", "
            "\"visibility\": \"visible\", \"usedRange\": \"A1:A1\"}\n]\n");
  // An unreadable file keeps its place in the array, with the reason.
  std::string missing = (dir / "q1.xls").string();
  // The missing file is named first, so its entry must open the array. The exit code is 2 although
  // the second file is read and reported.
  ToolRun info = runTool("info --json " + shellQuoted(missing) + " " + sample);
  EXPECT_EQ(info.exitCode, 2);
  EXPECT_EQ(info.out.rfind("[\n  {\"file\": \"" + missing +
                               "\", \"readable\": false, \"reason\": \"no such file\"},\n  "
                               "{\"file\": ",
                           0),
            0u)
      << info.out;
  EXPECT_NE(info.out.find("\"readable\": true"), std::string::npos);
}

// A large workbook shows cat's and xml's progress on standard error on a terminal only (the
// terminal comes from script(1)).
TEST(Command, ProgressOnlyOnATerminal) {
  if (std::system("script -qec true /dev/null >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "script(1) cannot make a terminal here";
  auto dir = scratchDir("command_progress");
  auto ctl = make<CKeldaCtrl>();
  ctl->InitContent();
  CWorksheet& sheet = ctl->workbook().worksheets.appendNew(u"Large");
  // 65536 is the largest number of rows a BIFF8 sheet can have.
  constexpr int kRows = 65536, kCols = 16;  // a million cells
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      CellFields f;
      f.row = r;
      f.col = c;
      f.type = xlCellTypeFloat;
      f.value = Variant::fromDouble(r + c);
      f.formatIndex = 15;
      sheet.cells().add(f);
    }
  std::string path = shellQuoted((dir / "large.xls").string());
  ASSERT_TRUE(ctl->write(fromUtf8((dir / "large.xls").string())));
  // The cat case sends the table to /dev/null inside the command, so only the progress reaches the
  // terminal.
  struct Case {
    std::string arguments;
    std::string shown;
  } cases[] = {
      {"cat " + path + " >/dev/null", "cat: Large: row "},
      {"xml " + path + " -o " + shellQuoted((dir / "large.xml").string()), " MB written"},
  };
  for (const Case& c : cases) {
    // Run without a terminal first: the same command must then leave standard error empty.
    ToolRun plain = runTool(c.arguments);
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.err, "") << c.arguments;
    // Quoted twice: here for the shell that script starts, and once more below for the shell that
    // starts script.
    std::string line = shellQuoted(KELDA_TOOL) + " " + c.arguments;
    // -e makes script return the command's own exit code, and /dev/null takes the typescript. A
    // terminal has a single stream, so what the command writes to standard error arrives in
    // `terminal.out`.
    ToolRun terminal = runShell("script -qec " + shellQuoted(line) + " /dev/null");
    EXPECT_EQ(terminal.exitCode, 0) << terminal.err;
    EXPECT_NE(terminal.out.find(c.shown), std::string::npos) << c.arguments;
  }
}

TEST(Command, InfoJsonAndDemo) {
  auto dir = scratchDir("command_info");
  std::string sample = writeSample(dir);
  ToolRun info = runTool("info --json " + shellQuoted(sample));
  ASSERT_EQ(info.exitCode, 0) << info.err;
  // The counts are those of the sample's first sheet, which has one cell of each of the four
  // kinds.
  for (const char* part :
       {"\"container\": \"compound document, stream Workbook\"", "\"version\": \"BIFF8\"",
        "\"encrypted\": false",
        "{\"name\": \"First\", \"usedRange\": \"A1:C3\", \"cells\": {\"number\": 1, "
        "\"text\": 1, \"boolean\": 1, \"error\": 1"})
    EXPECT_NE(info.out.find(part), std::string::npos) << part << "\n" << info.out;

  // The demo folder does not exist yet, as scratchDir makes only its parent, so the command has to
  // create it.
  ToolRun demo = runTool("demo " + shellQuoted((dir / "demo").string()));
  ASSERT_EQ(demo.exitCode, 0) << demo.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "demo" / "demo.xls"));
  std::string xml = readFile(dir / "demo" / "demo.xml");
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?>", 0), 0u);
  EXPECT_NE(xml.find("Worksheet ss:Name=\"Sales\""), std::string::npos);
  EXPECT_NE(demo.out.find("- Sales: A1:D11"), std::string::npos) << demo.out;
}

// Hidden and very hidden sheets are named so in both forms; the file opens on the first
// visible sheet, which info names as selected.
TEST(Command, InfoShowsHiddenSheets) {
  auto dir = scratchDir("command_info_hidden");
  auto ctl = make<CKeldaCtrl>();
  ctl->InitContent();
  // The first element is written as std::pair so that the list's type can be deduced; the other
  // two take that type. The visible sheet comes last, so a selected index of 2 cannot be mistaken
  // for a default of 0.
  for (auto [name, visible] :
       {std::pair{u"Gone", xlSheetHidden}, {u"Deep", xlSheetVeryHidden}, {u"Here", xlSheetVisible}})
    ctl->workbook().worksheets.appendNew(name).SetVisible(visible);
  std::string path = (dir / "hidden.xls").string();
  ASSERT_TRUE(ctl->write(fromUtf8(path)));
  ToolRun text = runTool("info " + shellQuoted(path));
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // The newline right after "no cells" in the last part shows that a visible sheet gets no note in
  // the text form, while JSON names its visibility as well.
  for (const char* part : {"  selected sheet: Here\n", "  - Gone: no cells (hidden)\n",
                           "  - Deep: no cells (very hidden)\n", "  - Here: no cells\n"})
    EXPECT_NE(text.out.find(part), std::string::npos) << part << "\n" << text.out;
  ToolRun json = runTool("info --json " + shellQuoted(path));
  ASSERT_EQ(json.exitCode, 0) << json.err;
  for (const char* part : {"\"selectedSheet\": 2", "\"visibility\": \"hidden\"}",
                           "\"visibility\": \"very hidden\"}", "\"visibility\": \"visible\"}"})
    EXPECT_NE(json.out.find(part), std::string::npos) << part << "\n" << json.out;
}

// A file whose compound-file header has a wrong byte order mark still reads; info counts the
// defect and --json lists it.
TEST(Command, InfoShowsWhatTheReadWentPast) {
  auto dir = scratchDir("command_info_diagnostics");
  std::string sample = writeSample(dir);
  std::string bytes = readFile(sample);
  // Guards the two writes below, since readFile gives an empty string when the sample cannot be
  // read.
  ASSERT_GT(bytes.size(), 0x1Du);
  // A compound file keeps its byte order mark at offset 0x1C as FE FF, which reads as 0xFFFE. With
  // both bytes FF it reads as 0xFFFF, the value the diagnostic must report.
  bytes[0x1C] = '\xFF';
  bytes[0x1D] = '\xFF';
  // The temporary stream closes at the end of this statement, so the changed file is complete
  // before the command opens it.
  std::ofstream(sample, std::ios::binary | std::ios::trunc) << bytes;

  ToolRun text = runTool("info " + shellQuoted(sample));
  // The defect is a warning, so the exit code stays 0.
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
  // Tracing can be forbidden even where strace is installed, as in some containers, so a real
  // trace is tried.
  if (std::system("strace -o /dev/null true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "strace cannot trace here";
  auto dir = scratchDir("command_info_opens");
  const std::string xls = writeSample(dir);
  const std::string xml = (dir / "sample.xml").string();
  {
    // The XML file is made from the workbook just written, so both kinds hold the same content.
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
      // strace writes the log afresh for each run, so it holds the calls of this run only.
      std::istringstream trace(readFile(log));
      std::vector<std::string> calls;
      // The path is matched with its quotes, so a longer path that contains it does not count. The
      // execve line is left out because it names the file merely as an argument.
      for (std::string line; std::getline(trace, line);)
        if (line.find("\"" + file + "\"") != std::string::npos &&
            line.find(" execve(") == std::string::npos)
          calls.push_back(line);
      // One call is the whole allowance: a check that the file exists, or a second open, would
      // name the path again and make it two.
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
  // A compound file is made of whole sectors, so a piped file that was cut short or had other text
  // mixed in would probably not be a multiple of 512.
  EXPECT_EQ(xls.out.size() % 512, 0u);
  ASSERT_EQ(
      runTool("convert " + sample + " -o " + shellQuoted((dir / "file.xls").string())).exitCode, 0);
  // The piped bytes are parsed from memory and the file from disk, then only their Workbook
  // streams are compared. EXPECT_TRUE around == keeps a failure from printing the binary content,
  // which EXPECT_EQ would do.
  auto piped = storage::CompoundFile::parse(xls.out);
  auto file = storage::CompoundFile::openFile((dir / "file.xls").string());
  ASSERT_TRUE(piped && file);
  EXPECT_TRUE(piped->readStream(u"Workbook") == file->readStream(u"Workbook"));
  ToolRun xml = runTool("xml " + sample + " -o -");
  ASSERT_EQ(xml.exitCode, 0) << xml.err;
  // The outputs come from two runs, so the creation time is taken out of both before they are
  // compared. Without -o, xml writes to standard output as well.
  EXPECT_EQ(withoutCreatedTime(xml.out), withoutCreatedTime(runTool("xml " + sample).out));
  // The dash must not be taken as the name of a file in the current folder.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "-"));
}

// Converting on several threads gives each file what converting alone gives it. Named for the
// thread-checking pass, which runs the command built with the thread sanitizer: a data race
// there ends the command with a report on standard error.
TEST(Command, ConvertOnThreadsAsAlone) {
  auto dir = scratchDir("command_threads");
  ASSERT_EQ(runTool("demo " + shellQuoted((dir / "demo").string())).exitCode, 0);
  std::string inputs;
  // Eight inputs for four jobs, so jobs outnumber threads. Each copy has its own name because the
  // outputs in --out-dir are named after the inputs, book0 to book7.
  for (int i = 0; i < 8; ++i) {
    auto copy = dir / ("book" + std::to_string(i) + ".xls");
    std::filesystem::copy_file(dir / "demo" / "demo.xls", copy);
    inputs += " " + shellQuoted(copy.string());
  }
  for (const char* to : {"xls", "xml"}) {
    // Separate folders, so the second run cannot overwrite or borrow from the first.
    auto alone = dir / (std::string("alone-") + to),
         together = dir / (std::string("together-") + to);
    ToolRun one = runTool("convert --jobs 1 --to " + std::string(to) + " --out-dir " +
                          shellQuoted(alone.string()) + inputs);
    ToolRun four = runTool("convert --jobs 4 --to " + std::string(to) + " --out-dir " +
                           shellQuoted(together.string()) + inputs);
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(four.exitCode, 0) << four.err;
    // The same lines (the demo's pictures, which XML Spreadsheet has no place for), in the
    // order the jobs end.
    auto lines = [](const std::string& text) {
      std::vector<std::string> out;
      for (size_t at = 0; at < text.size();) {
        // A last line without a newline is kept too: `end` is npos, substr stops at the end of the
        // text, and `at` moves to the end of the text, which ends the loop.
        const size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
      }
      // Sorting takes the order of the jobs out of the comparison: "b\na\n" and "a\nb\n" both give
      // {"a", "b"}. Duplicates stay, so a line missing for one file still shows.
      std::sort(out.begin(), out.end());
      return out;
    };
    EXPECT_EQ(lines(four.err), lines(one.err));
    for (int i = 0; i < 8; ++i) {
      auto name = "book" + std::to_string(i) + "." + to;
      ASSERT_TRUE(std::filesystem::exists(together / name)) << name;
      // XML is compared as text apart from its creation time, and the .xls files by their Workbook
      // streams.
      if (std::string(to) == "xml") {
        EXPECT_EQ(withoutCreatedTime(readFile(together / name)),
                  withoutCreatedTime(readFile(alone / name)))
            << name;
        continue;
      }
      auto a = storage::CompoundFile::openFile((alone / name).string());
      auto b = storage::CompoundFile::openFile((together / name).string());
      ASSERT_TRUE(a && b) << name;
      EXPECT_TRUE(a->readStream(u"Workbook") == b->readStream(u"Workbook")) << name;
    }
  }
}

}  // namespace
}  // namespace kelda::test
