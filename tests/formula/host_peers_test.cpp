// Formulas set through the object model, written, and opened by other programs: Gnumeric
// (ssconvert --recalc) and LibreOffice (recalculating on load) compute the values Excel
// would, Apache POI reads the same texts, and our own reader reads them back unchanged. One
// run of each program for the whole table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/paths.h"
#include "tests/support/peer_programs.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char16_t* formula;
  const char* value;  // as a spreadsheet shows it in General: a number, a text, TRUE, #N/A ...
};

// On sheet Calc, one formula per row of column A; Calc's own cells are in column B.
const Case kCases[] = {
    {u"=1+2*3", "7"},
    {u"=(1+2)*3", "9"},
    {u"=-2^2", "4"},
    {u"=2^3^2", "64"},
    {u"=10%*50", "5"},
    {u"=7-2-1", "4"},
    {u"=\"a\"&\"b\"&1", "ab1"},
    {u"=UPPER(\"kelda\")", "KELDA"},
    {u"=MID(\"abcdef\",2,3)&LEN(\"hello\")", "bcd5"},
    {u"=CONCATENATE(Data!B1,\"-\",Data!B2)", "one-two"},
    {u"=IF(Data!A1>0,\"pos\",\"neg\")", "pos"},
    {u"=IF(Data!A1>5,1)", "FALSE"},
    {u"=CHOOSE(2,\"x\",\"y\",\"z\")", "y"},
    {u"=SUM(Data!A1:A5)", "15"},
    {u"=AVERAGE(Data!A1:A5)", "3"},
    {u"=MAX(Data!A:A)", "5"},
    {u"=COUNTIF(Data!A1:A5,\">2\")", "3"},
    {u"=VLOOKUP(3,Data!A1:B5,2,FALSE)", "three"},
    {u"=INDEX(Data!B1:B5,MATCH(4,Data!A1:A5,0))", "four"},
    {u"='My Sheet'!A1+'My Sheet'!B2", "107"},
    {u"=SUM('Data:My Sheet'!A1)", "101"},
    {u"=Rate*2", "20"},
    {u"=Total", "15"},
    {u"=Bonus+B1", "6"},
    {u"=Data!Half*4", "2"},
    {u"=SUM({1,2;3,4})", "10"},
    {u"=SUMPRODUCT({1,2,3},{4,5,6})", "32"},
    {u"=ROUND(PI(),2)", "3.14"},
    {u"=B1+B2", "3"},
    {u"=SUM(B1:B2)*B2", "6"},
    {u"=AND(TRUE,NOT(FALSE))", "TRUE"},
    {u"=DATE(2024,3,1)-DATE(2024,2,1)", "29"},
    {u"=1/0", "#DIV/0!"},
    {u"=NA()", "#N/A"},
    {u"=ISERROR(1/0)", "TRUE"},
};
constexpr size_t kRows = std::size(kCases);

// The other programs' checks run in the plain build only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

void put(CWorksheet& sheet, int32_t row, int32_t col, double v) {
  sheet.cells().add({kDefaultCellFormat, row, col, xlCellTypeFloat, Variant::fromDouble(v)});
}

// Calc (the formulas, first so that a one-sheet export shows it), Data (1 to 5 in A, their
// names in B, 10 in C1) and "My Sheet" (100 in A1, 7 in B2); names Rate (=Data!$C$1),
// Total (the sum of Data's A1:A5), Calc's own Bonus (=5), Data's own Half (=0.5) and Calc's
// print area.
Ref<CKeldaCtrl> tableWorkbook() {
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
  ctl->InitContent();
  CWorksheet& calc = ctl->Worksheets()->appendNew(u"Calc");
  CWorksheet& data = ctl->Worksheets()->appendNew(u"Data");
  CWorksheet& mine = ctl->Worksheets()->appendNew(u"My Sheet");
  const char16_t* words[] = {u"one", u"two", u"three", u"four", u"five"};
  for (int32_t i = 0; i < 5; ++i) {
    put(data, i, 0, i + 1);
    data.cells().setFormula(i, 1, words[i]);
  }
  put(data, 0, 2, 10);
  put(mine, 0, 0, 100);
  put(mine, 1, 1, 7);
  put(calc, 0, 1, 1);
  put(calc, 1, 1, 2);
  ctl->Names()->define(u"Rate", u"=Data!$C$1");
  ctl->Names()->define(u"Total", u"=SUM(Data!$A$1:$A$5)");
  ctl->Names()->define(u"Calc!Bonus", u"5");
  ctl->Names()->define(u"Data!Half", u"0.5");
  ctl->Names()->define(u"Calc!print_area", u"=Calc!$A$1:$B$10,Calc!$D:$D");
  for (size_t i = 0; i < kRows; ++i) calc.cells().setFormula(int32_t(i), 0, kCases[i].formula);
  return ctl;
}

// The first field of each line of a CSV export (a quoted field unquoted).
std::vector<std::string> firstColumn(const std::string& csv) {
  std::vector<std::string> out;
  std::istringstream lines(csv);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string field;
    if (!line.empty() && line[0] == '"') {
      for (size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '"' && i + 1 < line.size() && line[i + 1] == '"') {
          field += '"';
          ++i;
        } else if (line[i] == '"') {
          break;
        } else {
          field += line[i];
        }
      }
    } else {
      field = line.substr(0, line.find(','));
    }
    out.push_back(field);
  }
  return out;
}

bool sameValue(const std::string& got, const std::string& want) {
  if (got == want) return true;
  char* end = nullptr;
  const double w = std::strtod(want.c_str(), &end);
  if (want.empty() || *end) return false;
  const double g = std::strtod(got.c_str(), &end);
  return !got.empty() && !*end && std::fabs(g - w) <= 1e-9 * std::max(1.0, std::fabs(w));
}

// `logicalAsNumber`: LibreOffice shows a logical result in a cell of the General format of
// an .xls file as 1 or 0, as it does for Excel's own files.
void expectValues(const char* program, const std::string& csv, bool logicalAsNumber) {
  const std::vector<std::string> got = firstColumn(csv);
  ASSERT_GE(got.size(), kRows) << program << " gave:\n" << csv;
  for (size_t i = 0; i < kRows; ++i) {
    std::string want = kCases[i].value;
    if (logicalAsNumber && (want == "TRUE" || want == "FALSE")) want = want == "TRUE" ? "1" : "0";
    EXPECT_TRUE(sameValue(got[i], want))
        << program << ": " << toUtf8(kCases[i].formula) << " gave " << got[i] << ", not " << want;
  }
}

class HostFormulaPeers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = scratchDir("host_formula_peers");
    file_ = dir_ / "host.xls";
    Ref<CKeldaCtrl> ctl = tableWorkbook();
    written_ = ctl->Write(Variant::fromString(fromUtf8(file_.string())), Variant());
  }
  void SetUp() override { ASSERT_TRUE(written_); }
  static fs::path dir_, file_;
  static bool written_;
};
fs::path HostFormulaPeers::dir_, HostFormulaPeers::file_;
bool HostFormulaPeers::written_ = false;

TEST_F(HostFormulaPeers, OurReaderReadsTheTextsBack) {
  auto ctl = make<CKeldaCtrl>();
  ASSERT_EQ(ctl->read(fromUtf8(file_.string())).outcome, biff::ReadOutcome::Read);
  CCells* calc = ctl->Worksheets()->at(0)->Cells();
  for (size_t i = 0; i < kRows; ++i) {
    Ref<CCell> cell = calc->Item(int32_t(i), 0);
    ASSERT_TRUE(cell) << i;
    EXPECT_EQ(toUtf8(cell->Formula()), toUtf8(kCases[i].formula));
  }
  ASSERT_EQ(ctl->Names()->size(), 5u);
  EXPECT_EQ(toUtf8(ctl->Names()->at(1)->RefersTo()), "=SUM(Data!$A$1:$A$5)");
  EXPECT_EQ(toUtf8(ctl->Names()->at(2)->Sheet()), "Calc");
  const CName& printArea = *ctl->Names()->at(4);
  EXPECT_EQ(toUtf8(printArea.Name()), "Print_Area");
  EXPECT_TRUE(printArea.fields().builtIn);
  EXPECT_EQ(toUtf8(printArea.Sheet()), "Calc");
  EXPECT_EQ(toUtf8(printArea.RefersTo()), "=Calc!$A$1:$B$10,Calc!$D:$D");
}

TEST_F(HostFormulaPeers, GnumericRecalculates) {
  if (kSanitized) GTEST_SKIP() << "checked in the plain build";
  if (!haveProgram("ssconvert")) GTEST_SKIP() << "Gnumeric absent";
  // One CSV file per sheet, named after it.
  std::string out;
  ASSERT_EQ(runCommand("ssconvert --recalc -S '" + file_.string() + "' '" +
                           (dir_ / "gnumeric.%s.csv").string() + "' 2>&1",
                       out),
            0)
      << out;
  expectValues("Gnumeric", readFile(dir_ / "gnumeric.Calc.csv"), false);
}

TEST_F(HostFormulaPeers, LibreOfficeRecalculates) {
  if (kSanitized) GTEST_SKIP() << "checked in the plain build";
  if (!haveProgram("soffice")) GTEST_SKIP() << "LibreOffice absent";
  // A profile of our own that recalculates every file on loading.
  const fs::path profile = dir_ / "profile";
  fs::create_directories(profile / "user");
  std::ofstream(profile / "user" / "registrymodifications.xcu")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
         "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
         "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop "
         "oor:name=\"OOXMLRecalcMode\" oor:op=\"fuse\"><value>0</value></prop></item>\n"
         "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\"><prop "
         "oor:name=\"ODFRecalcMode\" oor:op=\"fuse\"><value>0</value></prop></item>\n"
         "</oor:items>\n";
  const fs::path outDir = dir_ / "libreoffice";
  fs::create_directories(outDir);
  std::string out;
  ASSERT_EQ(
      runCommand("cd '" + dir_.string() + "' && HOME='" + dir_.string() +
                     "' timeout 300 soffice -env:UserInstallation=file://" + profile.string() +
                     " --headless --norestore --convert-to csv --outdir '" + outDir.string() +
                     "' '" + file_.string() + "' 2>&1",
                 out),
      0)
      << out;
  expectValues("LibreOffice", readFile(outDir / "host.csv"), true);
}

TEST_F(HostFormulaPeers, PoiReadsTheSameTexts) {
  if (kSanitized) GTEST_SKIP() << "checked in the plain build";
  if (!havePoi()) GTEST_SKIP() << "POI or a JDK absent";
  const std::string out =
      runPoi({"tests/formula/PoiFormulas.java"}, "PoiFormulas", " '" + file_.string() + "'");
  ASSERT_FALSE(HasFailure());
  std::map<size_t, std::string> texts;  // Calc's column A by row
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string part; std::getline(fields, part, '\t');) f.push_back(part);
    if (f.size() == 5 && f[0] == "f" && f[1] == "Calc" && f[3] == "0")
      texts[size_t(std::stoul(f[2]))] = f[4];
  }
  // What POI writes otherwise than Excel by design, undone on its text.
  struct Rewrite {
    const char* kind;
    std::regex from;
    const char* to;
  };
  const Rewrite rewrites[] = {
      {"quotes each sheet of a 3-D range on its own", std::regex("([A-Za-z0-9_.]+):'([^']+)'!"),
       "'$1:$2'!"},
      {"shows a name of another sheet without its sheet", std::regex("(^|[^!\\w])Half\\b"),
       "$1Data!Half"},
  };
  for (size_t i = 0; i < kRows; ++i) {
    std::string text = texts[i];
    for (const Rewrite& r : rewrites) text = std::regex_replace(text, r.from, r.to);
    EXPECT_EQ("=" + text, toUtf8(kCases[i].formula)) << "POI, row " << i << ": " << texts[i];
  }
}

}  // namespace
}  // namespace kelda::test
