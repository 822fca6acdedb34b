// The command over the corpus: every BIFF version through info, cat against the CSV
// that xlrd's values give, and a batch convert with its summary and exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "tests/support/corpus_expectations.h"
#include "tests/support/paths.h"
#include "tests/tools/run_tool.h"

namespace kelda::test {
namespace {

const char kPython[] = "/usr/bin/python3";

bool haveXlrd() {
  return std::filesystem::exists(kPython) &&
         runShell(std::string(kPython) + " -c 'import xlrd'").exitCode == 0;
}

TEST(Corpus, CatMatchesXlrd) {
  if (corpusFiles().empty()) GTEST_SKIP() << "no corpus";
  if (!haveXlrd()) GTEST_SKIP() << "xlrd is not installed for " << kPython;
  std::string oracle = shellQuoted(std::string(KELDA_SOURCE_DIR) + "/tests/tools/xlrd_csv.py");
  auto dir = scratchDir("corpus_cat");
  int compared = 0;
  for (const auto& file : corpusFiles()) {
    std::string path = shellQuoted(file.string());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ToolRun expected = runShell(std::string(kPython) + " " + oracle + " " + path + " " +
                                shellQuoted(dir.string()));
    if (expected.exitCode != 0) continue;  // xlrd cannot read it (encrypted, damaged)
    if (refusedCorpusFiles().count(file.filename().string())) {
      EXPECT_EQ(runTool("cat " + path).exitCode, 2) << file.filename();
      continue;
    }
    // The oracle prints the index `cat --sheet` has for each of xlrd's sheets.
    std::istringstream indexes(expected.out);
    for (std::string i; indexes >> i;) {
      ToolRun cat = runTool("cat --dates --format csv --sheet " + i + " " + path);
      ASSERT_EQ(cat.exitCode, 0) << file.filename() << ": " << cat.err;
      EXPECT_EQ(cat.out, readFile(dir / (i + ".csv"))) << file.filename() << " sheet " << i;
      ++compared;
    }
  }
  EXPECT_GT(compared, 0);
}

// The counts `info --json` gives, in the lines of xlrd_counts.py, for the sheets that
// the oracle names.
std::string infoCounts(const std::string& json, const std::string& oracle) {
  std::smatch m;
  std::string out;
  for (const char* key : {"fonts", "cellFormats"})
    if (std::regex_search(json, m, std::regex(std::string("\"") + key + "\": (\\d+)")))
      out += std::string(key) + " " + m[1].str() + "\n";
  std::vector<std::string> sheets;
  std::regex perSheet("\"hyperlinks\": (\\d+), \"comments\": (\\d+)");
  for (std::sregex_iterator it(json.begin(), json.end(), perSheet), end; it != end; ++it)
    sheets.push_back("hyperlinks " + (*it)[1].str() + " comments " + (*it)[2].str());
  std::regex named("sheet (\\d+) ");
  for (std::sregex_iterator it(oracle.begin(), oracle.end(), named), end; it != end; ++it) {
    size_t index = std::stoul((*it)[1].str());
    out += "sheet " + (*it)[1].str() + " " + (index < sheets.size() ? sheets[index] : "missing") +
           "\n";
  }
  return out;
}

TEST(Corpus, InfoCountsMatchXlrd) {
  if (corpusFiles().empty()) GTEST_SKIP() << "no corpus";
  if (!haveXlrd()) GTEST_SKIP() << "xlrd is not installed for " << kPython;
  std::string oracle = shellQuoted(std::string(KELDA_SOURCE_DIR) + "/tests/tools/xlrd_counts.py");
  int compared = 0;
  for (const auto& file : corpusFiles()) {
    if (refusedCorpusFiles().count(file.filename().string())) continue;
    std::string path = shellQuoted(file.string());
    ToolRun expected = runShell(std::string(kPython) + " " + oracle + " " + path);
    if (expected.exitCode != 0) continue;  // xlrd cannot read it (encrypted, damaged)
    ToolRun info = runTool("info --json " + path);
    ASSERT_EQ(info.exitCode, 0) << file.filename() << ": " << info.err;
    EXPECT_EQ(infoCounts(info.out, expected.out), expected.out) << file.filename();
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

TEST(Corpus, InfoReadsEveryVersion) {
  if (corpusFiles().empty()) GTEST_SKIP() << "no corpus";
  std::string seen;
  for (const auto& file : corpusFiles()) {
    ToolRun run = runTool("info " + shellQuoted(file.string()));
    if (run.exitCode != 0) {
      EXPECT_EQ(run.exitCode, 2) << file.filename();
      EXPECT_EQ(run.err.rfind("kelda: " + file.string() + ": ", 0), 0u) << run.err;
      continue;
    }
    size_t at = run.out.find("version:        ");
    ASSERT_NE(at, std::string::npos) << run.out;
    seen += run.out.substr(at + 16, 5) + " ";
  }
  for (const char* version : {"BIFF2", "BIFF3", "BIFF4", "BIFF5", "BIFF8"})
    EXPECT_NE(seen.find(version), std::string::npos) << version;
}

TEST(Corpus, BatchConvertSummarizesAndFailsHonestly) {
  if (corpusFiles().empty()) GTEST_SKIP() << "no corpus";
  auto dir = scratchDir("corpus_convert");
  std::string inputs;
  for (const auto& file : corpusFiles()) inputs += " " + shellQuoted(file.string());
  ToolRun run = runTool("convert --jobs 4 --out-dir " + shellQuoted(dir.string()) + inputs);
  // The corpus holds encrypted files whose password was not given and files that are no
  // workbook, which cannot be read; files the default password opens are converted.
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find("and needs a password (give it with --password-file FILE or "
                         "KELDA_PASSWORD)"),
            std::string::npos);
  // Every file that info reads in full is converted, and every other one is reported.
  size_t failed = 0;
  for (const auto& file : corpusFiles()) {
    ToolRun info = runTool("info " + shellQuoted(file.string()));
    bool readable = info.exitCode == 0 && info.out.find("(not read further)") == std::string::npos;
    bool written = std::filesystem::exists(dir / file.filename());
    EXPECT_EQ(written, readable) << file.filename() << run.err;
    std::string reported = "kelda: " + file.string() + ": ";
    size_t at = run.err.find(reported);
    if (!readable) {
      ++failed;
      ASSERT_NE(at, std::string::npos) << file.filename();
      std::string why = run.err.substr(at + reported.size(), 32);
      // The one damaged file that neither xlrd nor POI reads stops at its first bad record.
      const bool damaged = file.filename() ==
                           "poi__clusterfuzz-testcase-minimized-POIHSSFFuzzer-4651309315719168.xls";
      EXPECT_TRUE(why.rfind("the workbook is encrypted", 0) == 0 ||
                  why.rfind("not a workbook: ", 0) == 0 ||
                  (damaged && why.rfind("reading stopped: ", 0) == 0))
          << file.filename() << ": " << why;
    }
  }
  std::string summary = "converted " + std::to_string(corpusFiles().size() - failed) + " of " +
                        std::to_string(corpusFiles().size()) + " files, " + std::to_string(failed) +
                        " failed\n";
  EXPECT_EQ(run.out, summary);
  // Every converted file reads back.
  for (const auto& written : std::filesystem::directory_iterator(dir)) {
    ToolRun info = runTool("info " + shellQuoted(written.path().string()));
    EXPECT_EQ(info.exitCode, 0) << written.path() << info.err;
  }
}

// --formatted on a file of date formats: each cell as Excel shows it, but for the
// built-in short date (id 14), which en-US Windows shows as m/d/yyyy and Excel for Mac
// saved as m/d/yy. --dates and --formatted do not go together.
TEST(Corpus, CatFormattedShowsCellsAsTheirFormatsDo) {
  std::filesystem::path file = corpusDir() / "poi__DateFormats.xls";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << "no corpus";
  ToolRun run = runTool("cat --formatted --sheet 0 " + shellQuoted(file.string()));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "US date,10-Aug-07\r\nUS date,8/10/07\r\nUK date,8/10/2007\r\n"
            "UK date,\"Friday, August 10, 2007\"\r\nUK date,10/08/07\r\n");
  std::string excel = readFile(corpusDir() / "expected/poi__DateFormats.xls/excel2016/0.csv");
  EXPECT_EQ(run.out.substr(0, 35), excel.substr(0, 35));  // the two rows before id 14
  EXPECT_EQ(runTool("cat --formatted --dates " + shellQuoted(file.string())).exitCode, 1);
}

// cat's options on corpus files, each against what the plain output gives: the range that
// ends at the last used cell is the whole table, skipped rows are the first lines of TSV, the
// BOM comes first, JSON lines have a line per row below the header; convert --to csv and
// --to xml write what cat and xml print.
TEST(Corpus, CatOptionsAndConvertKinds) {
  if (corpusFiles().empty()) GTEST_SKIP() << "no corpus";
  auto dir = scratchDir("corpus_cat_options");
  int files = 0;
  for (const auto& file : corpusFiles()) {
    if (files == 10) break;
    std::string path = shellQuoted(file.string());
    ToolRun sheets = runTool("sheets " + path);
    if (sheets.exitCode != 0 || sheets.out.empty()) continue;
    ++files;
    SCOPED_TRACE(file.filename().string());
    // The first sheet's used range: its last cell ends the range.
    std::string first = sheets.out.substr(0, sheets.out.find('\n'));
    std::string used = first.substr(first.rfind('\t') + 1);
    std::string sheet = "--sheet 0 ";
    ToolRun tsv = runTool("cat --format tsv " + sheet + path);
    ASSERT_EQ(tsv.exitCode, 0) << tsv.err;
    size_t rows = size_t(std::count(tsv.out.begin(), tsv.out.end(), '\n'));
    if (used != "-") {
      std::string last = used.substr(used.find(':') + 1);
      EXPECT_EQ(runTool("cat --format tsv --range A1:" + last + " " + sheet + path).out, tsv.out);
    }
    size_t secondLine = tsv.out.find('\n');
    if (rows >= 2) {
      EXPECT_EQ(runTool("cat --format tsv --skip-rows 1 " + sheet + path).out,
                tsv.out.substr(secondLine + 1));
      ToolRun jsonl = runTool("cat --format jsonl " + sheet + path);
      EXPECT_EQ(size_t(std::count(jsonl.out.begin(), jsonl.out.end(), '\n')), rows - 1);
    }
    EXPECT_EQ(runTool("cat --format tsv --bom " + sheet + path).out, "\xEF\xBB\xBF" + tsv.out);
    auto csv = dir / "out.csv";
    auto xml = dir / "out.xml";
    ASSERT_EQ(runTool("convert " + path + " --to csv -o " + shellQuoted(csv.string())).exitCode, 0);
    EXPECT_EQ(readFile(csv), runTool("cat " + path).out);
    ASSERT_EQ(runTool("convert " + path + " -o " + shellQuoted(xml.string())).exitCode, 0);
    // The two exports differ only in the time they were made.
    EXPECT_TRUE(withoutCreatedTime(readFile(xml)) ==
                withoutCreatedTime(runTool("xml " + path).out));
  }
  EXPECT_GT(files, 0);
}

// Hidden sheets of corpus files are listed as hidden (as xlrd's Sheet.visibility says).
TEST(Corpus, SheetsShowVisibility) {
  if (corpusFiles().empty()) GTEST_SKIP() << "no corpus";
  struct Case {
    const char* file;
    const char* line;
  } cases[] = {
      {"edr__AllColumnsNotReadInHiddenTable.xls", "1\t_Hidden2\tworksheet\thidden\tA1:F51\n"},
      {"parseexcel__TestActiveSheet.xls", "2\tSheet3\tworksheet\thidden\tA1:A1\n"},
  };
  for (const Case& c : cases) {
    auto path = corpusDir() / c.file;
    if (!std::filesystem::exists(path)) continue;
    ToolRun run = runTool("sheets " + shellQuoted(path.string()));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(c.line), std::string::npos) << c.file << "\n" << run.out;
    EXPECT_NE(runTool("sheets --json " + shellQuoted(path.string()))
                  .out.find("\"visibility\": \"hidden\""),
              std::string::npos);
  }
}

// On corpus files of several sheets: `sheets` lists what `info` counts, `cat --out-dir` writes
// for each sheet what `cat --sheet` prints, and `cat -` reads standard input as the file.
TEST(Corpus, SheetsAndCatOutDir) {
  if (corpusFiles().empty()) GTEST_SKIP() << "no corpus";
  auto dir = scratchDir("corpus_out_dir");
  int files = 0;
  for (const auto& file : corpusFiles()) {
    if (files == 8) break;
    std::string path = shellQuoted(file.string());
    ToolRun sheets = runTool("sheets " + path);
    if (sheets.exitCode != 0) continue;
    std::vector<std::string> lines;
    std::istringstream in(sheets.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() < 2) continue;
    ++files;
    SCOPED_TRACE(file.filename().string());
    ToolRun info = runTool("info --json " + path);
    size_t counted = 0;
    for (size_t at = info.out.find("\"usedRange\": "); at != std::string::npos;
         at = info.out.find("\"usedRange\": ", at + 1))
      ++counted;
    EXPECT_EQ(counted, lines.size());
    auto out = dir / file.stem();
    ToolRun cat = runTool("cat --format tsv --out-dir " + shellQuoted(out.string()) + " " + path);
    ASSERT_EQ(cat.exitCode, 0) << cat.err;
    size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
      (void)entry;
      ++written;
    }
    EXPECT_EQ(written, lines.size());
    // Sheet names that need no change and are not repeated name their file as they are.
    for (size_t i = 0; i < lines.size(); ++i) {
      std::string name = lines[i].substr(lines[i].find('\t') + 1);
      name = name.substr(0, name.find('\t'));
      auto table = out / (name + ".tsv");
      if (name.find_first_of("/\\") != std::string::npos || name[0] == '.' ||
          !std::filesystem::exists(table))
        continue;
      EXPECT_EQ(readFile(table),
                runTool("cat --format tsv --sheet " + std::to_string(i) + " " + path).out)
          << name;
    }
    EXPECT_EQ(runTool("cat - <" + path).out, runTool("cat " + path).out);
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace kelda::test
