// Real readers open what the writer writes: xlrd and POI's HSSF read back every
// cell, format and sheet of the showcase workbook; LibreOffice and Gnumeric convert
// every sheet to text with the same values. A reader that is not installed is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "kelda/control/control.h"
#include "kelda/model/cell_types.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/paths.h"
#include "tests/support/peer_programs.h"
#include "tests/writer/showcase.h"
#include "tests/writer/written.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, sep)) out.push_back(field);
  if (!line.empty() && line.back() == sep) out.push_back("");
  return out;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Numbers compare by value (each reader prints them its own way), the rest exactly.
bool sameValue(const std::string& expected, const std::string& found) {
  if (expected.rfind("n:", 0) == 0 && found.rfind("n:", 0) == 0)
    return std::fabs(std::stod(expected.substr(2)) - std::stod(found.substr(2))) <=
           1e-14 * std::fabs(std::stod(expected.substr(2)));
  return expected == found;
}

const char kPoiJar[] = "/usr/share/java/poi.jar";

// What PoiDump.java prints for `file`, compiled into `dir`; false (with the output) when the
// dump could not be made.
bool poiDump(const fs::path& file, const fs::path& dir, std::string& out) {
  std::string cp = std::string(kPoiJar) +
                   ":/usr/share/java/commons-collections4.jar:/usr/share/java/commons-math3.jar:"
                   "/usr/share/java/commons-codec.jar";
  fs::path source = fs::path(KELDA_SOURCE_DIR) / "tests/writer/PoiDump.java";
  return runCommand(
             "javac -nowarn -cp " + cp + " -d " + dir.string() + " " + source.string() + " 2>&1",
             out) == 0 &&
         runCommand("java -cp " + cp + ":" + dir.string() + " PoiDump " + file.string() + " 2>&1",
                    out) == 0;
}

class PeerReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    showcase_ = makeShowcase();
    dir_ = scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    file_ = dir_ / "showcase.xls";
    ASSERT_TRUE(showcase_.ctl->write(fromUtf8(file_.string())));
  }

  // Checks a dump of "sheet" and "cell" lines against the showcase.
  void checkDump(const std::string& reader, const std::string& dump, bool withFormats) {
    std::vector<std::string> sheets;
    std::map<std::tuple<int, int, int>, std::vector<std::string>> cells;
    for (const auto& line : lines(dump)) {
      auto f = split(line, '\t');
      if (f[0] == "sheet") sheets.push_back(f.at(1));
      if (f[0] == "cell") cells[{std::stoi(f[1]), std::stoi(f[2]), std::stoi(f[3])}] = f;
    }
    EXPECT_EQ(sheets, showcase_.sheetNames) << reader;
    EXPECT_EQ(cells.size(), showcase_.cells.size()) << reader;
    for (const auto& c : showcase_.cells) {
      auto it = cells.find({c.sheet, c.row, c.col});
      if (it == cells.end()) {
        ADD_FAILURE() << reader << ": no cell at " << c.sheet << "!" << c.row << "," << c.col;
        continue;
      }
      EXPECT_TRUE(sameValue(c.value, it->second.at(4)))
          << reader << " at " << c.sheet << "!" << c.row << "," << c.col << ": " << it->second.at(4)
          << " instead of " << c.value;
      if (withFormats) {
        EXPECT_EQ(it->second.at(5), c.format) << reader << " at " << c.row << "," << c.col;
        EXPECT_EQ(it->second.at(6), c.bold ? "true" : "false")
            << reader << " at " << c.row << "," << c.col;
      }
    }
  }

  // Checks one CSV text per sheet (as LibreOffice and Gnumeric write them).
  void checkCsv(const std::string& reader, const std::vector<std::string>& csvs) {
    ASSERT_EQ(csvs.size(), showcase_.sheetNames.size()) << reader;
    for (const auto& c : showcase_.cells) {
      auto rows = lines(csvs[size_t(c.sheet)]);
      std::string found;
      if (size_t(c.row) < rows.size()) {
        auto fields = split(rows[size_t(c.row)], ',');
        if (size_t(c.col) < fields.size()) found = fields[size_t(c.col)];
        if (found.size() >= 2 && found.front() == '"' && found.back() == '"')
          found = found.substr(1, found.size() - 2);
      }
      std::string expected = c.value;
      // LibreOffice shows a boolean in the General format as its number.
      if (expected == "b:true")
        expected = found == "1" ? "1" : "TRUE";
      else if (expected == "e:7")
        expected = "#DIV/0!";
      else if (expected == "blank")
        expected = "";
      else if (expected.rfind("s:", 0) == 0)
        expected = expected.substr(2);
      if (expected.rfind("n:", 0) == 0) {
        double want = std::stod(expected.substr(2));
        EXPECT_NEAR(std::stod(found.empty() ? "nan" : found), want, 1e-9 * std::fabs(want) + 1e-3)
            << reader << " at " << c.sheet << "!" << c.row << "," << c.col;
      } else {
        EXPECT_EQ(found, expected) << reader << " at " << c.sheet << "!" << c.row << "," << c.col;
      }
    }
  }

  static std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  Showcase showcase_;
  fs::path dir_, file_;
};

TEST_F(PeerReaders, XlrdReadsEveryCellFormatAndSheet) {
  std::string out;
  if (runCommand("/usr/bin/python3 -c 'import xlrd' 2>/dev/null", out) != 0)
    GTEST_SKIP() << "xlrd absent";
  fs::path script = dir_ / "dump.py";
  std::ofstream(script) << R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for s, sheet in enumerate(book.sheets()):
    print("sheet\t" + sheet.name)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY: continue
            kind = {1: "s:" + str(cell.value), 2: "n:" + repr(cell.value), 3: "n:" + repr(cell.value),
                    4: "b:" + ("true" if cell.value else "false"), 5: "e:" + str(cell.value),
                    6: "blank"}[cell.ctype]
            xf = book.xf_list[cell.xf_index]
            fmt = book.format_map[xf.format_key].format_str
            bold = book.font_list[xf.font_index].weight >= 700
            print("\t".join(["cell", str(s), str(r), str(c), kind, fmt, "true" if bold else "false"]))
)";
  ASSERT_EQ(runCommand("/usr/bin/python3 " + script.string() + " " + file_.string(), out), 0)
      << out;
  checkDump("xlrd", out, true);
}

TEST_F(PeerReaders, PoiReadsEveryCellFormatSheetAndProtection) {
  if (!havePoi()) GTEST_SKIP() << "POI or a JDK absent";
  std::string out;
  ASSERT_TRUE(poiDump(file_, dir_, out)) << out;
  // POI shows the General format as "General" and blank cells with their format.
  checkDump("POI", out, true);
  // Every other feature of the showcase, as POI reports it (its row and column breaks
  // name the row or column before the break; absolute file links are URLs to it).
  const char* facts[] = {
      "protected\t1\tcc1a",
      "stored\tjpeg\t9303",  // the whole file, after the group's CONTINUE records
      "stored\tpng\t2319",
      "style\t0\t3\t0\tTHIN,MEDIUM,DASHED,DOTTED\t10,11,12,13\tSOLID_FOREGROUND,13",
      "row\t0\t5\t30.0\t2",
      "col\t0\t3\t5120\tfalse",
      "col\t0\t4\t5120\tfalse",
      "col\t0\t6\t2048\ttrue",
      "merged\t0\tA10:C11",
      "link\t0\t4\t0\tURL\thttp://example.com/kelda\tKelda site",
      "link\t0\t4\t1\tURL\tC:\\data\\report.xls\tReport",
      "link\t0\t4\t2\tURL\t\\\\server\\share\\book.xls\tShare",
      "link\t0\t4\t3\tDOCUMENT\t'文字 text'!A1\tGo to text",
      "link\t0\t4\t4\tURL\tC:\\données\\文字.xls\tnull",  // the path from the Unicode extension
      "picture\t0\tjpeg\t9303\t6,8,9,16,512,128\t1025",
      "picture\t0\tpng\t2319\t1,20,3,26,0,0\t1026",
      "picture\t1\tjpeg\t9303\t2,2,5,10,0,0\t2049",  // the second drawing's own cluster
      "setup\t0\tlandscape\t9\tKelda|Showcase &P|文字\t0.5\ttrue",
      "breaks\t0\t[19]\t[4]",
      "pane\t0\tfrozen\t1\t2\t2\t1",
      "pane\t1\tsplit\t1800\t1200\t0\t0",  // twips
  };
  auto found = lines(out);
  for (const char* fact : facts)
    EXPECT_NE(std::find(found.begin(), found.end(), fact), found.end())
        << "POI does not report: " << fact;
}

// A sheet's protection is read back, so that a read and a write keep it as POI sees it.
TEST_F(PeerReaders, PoiSeesProtectionKeptThroughARead) {
  if (!havePoi()) GTEST_SKIP() << "POI or a JDK absent";
  auto ctl = make<CKeldaCtrl>();
  ASSERT_TRUE(ctl->read(fromUtf8(file_.string())));
  const fs::path again = dir_ / "again.xls";
  ASSERT_TRUE(ctl->write(fromUtf8(again.string())));
  std::string out;
  ASSERT_TRUE(poiDump(again, dir_, out)) << out;
  std::vector<std::string> protectedSheets;
  for (const auto& line : lines(out))
    if (line.rfind("protected\t", 0) == 0) protectedSheets.push_back(line);
  EXPECT_EQ(protectedSheets, std::vector<std::string>{"protected\t1\tcc1a"}) << out;
}

TEST_F(PeerReaders, LibreOfficeConvertsEverySheet) {
  if (!haveProgram("soffice")) GTEST_SKIP() << "LibreOffice absent";
  std::string out;
  std::string profile = "file://" + (dir_ / "profile").string();
  ASSERT_EQ(runCommand("cd " + dir_.string() +
                           " && timeout 180 soffice -env:UserInstallation=" + profile +
                           " --headless --convert-to 'csv:Text - txt - csv "
                           "(StarCalc):44,34,76,1,,0,false,true,false,false,false,-1'"
                           " --outdir " +
                           dir_.string() + " " + file_.string() + " 2>&1",
                       out),
            0)
      << out;
  std::vector<std::string> csvs;
  for (const auto& name : showcase_.sheetNames)
    csvs.push_back(readFile(dir_ / ("showcase-" + name + ".csv")));
  checkCsv("LibreOffice", csvs);
}

TEST_F(PeerReaders, GnumericConvertsEverySheet) {
  if (!haveProgram("ssconvert")) GTEST_SKIP() << "Gnumeric absent";
  std::string out;
  ASSERT_EQ(runCommand("timeout 120 ssconvert -S " + file_.string() + " " +
                           (dir_ / "sheet%n.csv").string() + " 2>/dev/null",
                       out),
            0)
      << out;
  std::vector<std::string> csvs;
  for (size_t i = 0; i < showcase_.sheetNames.size(); ++i)
    csvs.push_back(readFile(dir_ / ("sheet" + std::to_string(i) + ".csv")));
  checkCsv("Gnumeric", csvs);
}

// A file xlwt wrote relies on the built-in formats 5-8 (its dollar formats, without FORMAT
// records) and defines its own from id 164: after our read and write, xlrd and POI see the
// same number-format string at every cell as in xlwt's file.
TEST(PeerReadersNumberFormats, XlwtFormatsComeBackAsTheyWere) {
  std::string out;
  if (runCommand("/usr/bin/python3 -c 'import xlwt, xlrd' 2>/dev/null", out) != 0)
    GTEST_SKIP() << "xlwt or xlrd absent";
  fs::path dir = scratchDir("peer_readers_number_formats"), original = dir / "xlwt.xls",
           again = dir / "again.xls";
  fs::path make = dir / "make.py", dump = dir / "dump.py";
  std::ofstream(make) << R"(import sys, xlwt
formats = ['"$"#,##0_);("$"#,##0)', '"$"#,##0_);[Red]("$"#,##0)', '"$"#,##0.00_);("$"#,##0.00)',
           '"$"#,##0.00_);[Red]("$"#,##0.00)', '0.00', 'M/D/YY', '0.0 "kg"', 'yyyy-mm-dd hh:mm',
           '[Blue]#,##0;[Red]-#,##0', 'General']
book = xlwt.Workbook()
sheet = book.add_sheet('Formats')
for row, text in enumerate(formats):
    sheet.write(row, 0, 1234.5 + row, xlwt.easyxf(num_format_str=text))
book.save(sys.argv[1])
)";
  std::ofstream(dump) << R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for s, sheet in enumerate(book.sheets()):
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            xf = book.xf_list[sheet.cell_xf_index(r, c)]
            print(s, r, c, xf.format_key < 164, book.format_map[xf.format_key].format_str)
)";
  ASSERT_EQ(
      runCommand("/usr/bin/python3 " + make.string() + " " + original.string() + " 2>&1", out), 0)
      << out;
  auto ctl = kelda::make<CKeldaCtrl>();
  ASSERT_TRUE(ctl->read(fromUtf8(original.string())));
  ASSERT_TRUE(ctl->write(fromUtf8(again.string())));
  std::string before, after;
  ASSERT_EQ(
      runCommand("/usr/bin/python3 " + dump.string() + " " + original.string() + " 2>&1", before),
      0)
      << before;
  ASSERT_EQ(runCommand("/usr/bin/python3 " + dump.string() + " " + again.string() + " 2>&1", after),
            0)
      << after;
  EXPECT_EQ(lines(before).size(), 10u) << before;
  EXPECT_NE(before.find("0 0 0 True $#,##0_);($#,##0)\n"), std::string::npos) << before;
  EXPECT_EQ(after, before);
  if (!havePoi()) return;
  ASSERT_TRUE(poiDump(original, dir, before)) << before;
  ASSERT_TRUE(poiDump(again, dir, after)) << after;
  auto cells = [](const std::string& dumpText) {
    std::vector<std::string> found;
    for (const auto& line : lines(dumpText))
      if (line.rfind("cell\t", 0) == 0) found.push_back(line);
    return found;
  };
  EXPECT_EQ(cells(before).size(), 10u) << before;
  EXPECT_EQ(cells(after), cells(before));
}

// Hidden and very hidden sheets keep their state in xlrd's, POI's and, after a round trip
// through our reader, our own view; a file whose first sheet is hidden opens on the first
// visible one, in POI's view and in LibreOffice's (the sheet its own file format then
// names as active when it converts the file).
TEST(PeerReadersVisibility, HiddenSheetsStayHiddenAndTheFileOpensOnAVisibleSheet) {
  const std::pair<std::u16string, int32_t> sheets[] = {
      {u"Hidden", xlSheetHidden}, {u"VeryHidden", xlSheetVeryHidden}, {u"Shown", xlSheetVisible}};
  fs::path dir = scratchDir("peer_readers_visibility"), file = dir / "hidden.xls",
           again = dir / "again.xls";
  auto ctl = newBook({u"Hidden", u"VeryHidden", u"Shown"});
  for (size_t i = 0; i < 3; ++i) {
    CWorksheet& sheet = *ctl->workbook().worksheets.at(i);
    sheet.SetVisible(sheets[i].second);
    sheet.cells().store().putDouble(0, 0, 15, xlCellTypeFloat, double(i + 1));
  }
  ASSERT_TRUE(ctl->write(fromUtf8(file.string())));
  auto back = make<CKeldaCtrl>();
  ASSERT_TRUE(back->read(fromUtf8(file.string())));
  ASSERT_TRUE(back->write(fromUtf8(again.string())));

  std::string out;
  if (runCommand("/usr/bin/python3 -c 'import xlrd' 2>/dev/null", out) == 0) {
    for (const fs::path& f : {file, again}) {
      ASSERT_EQ(
          runCommand("/usr/bin/python3 -c 'import sys, xlrd; b = xlrd.open_workbook(sys.argv[1]); "
                     "print([(s.name, s.visibility) for s in b.sheets()])' " +
                         f.string(),
                     out),
          0)
          << out;
      EXPECT_EQ(out, "[('Hidden', 1), ('VeryHidden', 2), ('Shown', 0)]\n") << f;
    }
  }
  if (havePoi()) {
    for (const fs::path& f : {file, again}) {
      ASSERT_TRUE(poiDump(f, dir, out)) << out;
      auto found = lines(out);
      for (const char* fact : {"window\t2\t2", "hidden\t0\thidden", "hidden\t1\tvery"})
        EXPECT_NE(std::find(found.begin(), found.end(), fact), found.end())
            << f << ": POI does not report " << fact << "\n"
            << out;
      EXPECT_EQ(std::count_if(found.begin(), found.end(),
                              [](const std::string& l) { return l.rfind("hidden\t", 0) == 0; }),
                2)
          << out;
    }
  }
  if (haveProgram("soffice") && haveProgram("unzip")) {
    std::string profile = "file://" + (dir / "profile").string();
    ASSERT_EQ(runCommand("cd " + dir.string() + " && timeout 180 soffice -env:UserInstallation=" +
                             profile + " --headless --convert-to xlsx --outdir " + dir.string() +
                             " " + again.string() + " 2>&1 && unzip -p again.xlsx xl/workbook.xml",
                         out),
              0)
        << out;
    EXPECT_NE(out.find("activeTab=\"2\""), std::string::npos)
        << "LibreOffice does not open the file on the visible sheet\n"
        << out;
  }
}

// A workbook whose stream is larger than the part the writer holds in memory: the stream
// goes to the file while it is made, the compound file's tables after it, and the second
// sheet's position, patched in after the globals went to the file, is where xlrd (which
// seeks to it) finds the sheet.
TEST(PeerReadersLarge, XlrdAndOlefileReadAWorkbookLargerThanTheWriteWindow) {
  std::string out;
  if (runCommand("/usr/bin/python3 -c 'import xlrd, olefile' 2>/dev/null", out) != 0)
    GTEST_SKIP() << "xlrd or olefile absent";
  auto ctl = make<CKeldaCtrl>();
  ctl->InitContent();
  auto text = [](int i) {
    // Not Latin-1, so written in UTF-16: 8 MiB of shared strings.
    return u"text " + fromUtf8(std::to_string(i)) + std::u16string(60, u'\u0436');
  };
  CWorksheet& texts = ctl->Worksheets()->appendNew(u"Texts");
  for (int r = 0; r < 30000; ++r)
    for (int c = 0; c < 2; ++c)
      texts.cells().store().putScalar(uint16_t(r), uint8_t(c), 15, xlCellTypeString, VT_UI4,
                                      uint32_t(ctl->AddSSTString(text(2 * r + c))));
  CWorksheet& numbers = ctl->Worksheets()->appendNew(u"Numbers");
  for (int r = 0; r < 1000; ++r)
    numbers.cells().store().putDouble(uint16_t(r), 2, 15, xlCellTypeFloat, r + 0.25);
  fs::path dir = scratchDir("peer_readers_large"), file = dir / "large.xls";
  ASSERT_TRUE(ctl->write(fromUtf8(file.string())));
  fs::path script = dir / "dump.py";
  std::ofstream(script) << R"(import sys, xlrd, olefile
ole = olefile.OleFileIO(sys.argv[1], raise_defects=olefile.DEFECT_INCORRECT)
print(ole.listdir(), ole.get_size("Workbook") > 8 << 20)
book = xlrd.open_workbook(sys.argv[1])
for sheet in book.sheets():
    print(sheet.name, sheet.nrows, sheet.ncols, repr(sheet.cell_value(sheet.nrows - 1, sheet.ncols - 1)))
)";
  ASSERT_EQ(runCommand("/usr/bin/python3 " + script.string() + " " + file.string() + " 2>&1", out),
            0)
      << out;
  EXPECT_EQ(out, "[['Workbook']] True\nTexts 30000 2 '" + toUtf8(text(59999)) +
                     "'\nNumbers 1000 3 999.25\n");
}

}  // namespace
}  // namespace kelda::test
