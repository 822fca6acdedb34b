// References into other workbooks as the writer writes them: each keeps the document (by its
// path) and the sheet or name it named, when two linked documents have the same file name or
// one document is linked twice with other sheets; a SUPBOOK with more sheet names than a
// record holds goes on in CONTINUE records, a long NAME formula too, and both read back the
// same, by our reader, by POI (its formula texts) and by xlrd (it opens them).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/writer/xls_write.h"
#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/formula_records.h"
#include "tests/support/paths.h"
#include "tests/support/peer_programs.h"
#include "tests/support/record_builder.h"
#include "tests/writer/written.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

// The other programs' checks run in the plain build only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

std::string str(std::initializer_list<uint8_t> b) {
  return bytes(b);
}

// A 3-D reference to A1 through EXTERNSHEET entry `ixti`, and an external name under it.
std::string ref3d(uint8_t ixti) {
  return str({0x3A, ixti, 0, 0, 0, 0, 0xC0});
}
std::string nameX(uint8_t ixti, uint8_t index) {
  return str({0x39, ixti, 0, index, 0, 0, 0});
}

// An external SUPBOOK: the coded path and the sheet names, in one record.
void supBook(RecordBuilder& b, std::u16string_view codedPath,
             std::initializer_list<std::u16string_view> sheets) {
  b.begin(0x01AE).u16(uint16_t(sheets.size())).string16(codedPath);
  for (auto s : sheets) b.string16(s);
  b.end();
}

// Sheet Data; SUPBOOKs this workbook, C:\one\Book.xls (S), C:\two\Book.xls (S, T; the name
// Rate) and C:\one\Book.xls again (T). EXTERNSHEET: 0 Data, 1 one!S, 2 two!S, 3 two!T,
// 4 one (again)!T, 5 two. Data's row 1 refers through entries 1 to 4 and to Rate.
std::string sameFileNames() {
  RecordBuilder b;
  b.bof8(0x0005);
  // A font and the 16 XFs other readers look for (15: the cells' own).
  b.begin(0x0031).u16(200).u16(0).u16(0x7FFF).u16(400).u16(0).u32(0).string8(u"Arial", true).end();
  for (uint16_t xf = 0; xf < 16; ++xf)
    b.begin(0x00E0).u16(0).u16(0).u16(xf < 15 ? 0xFFF5 : 0x0001).zeros(14).end();
  b.begin(0x0085).u32(0).u8(0).u8(0).string8(u"Data", true).end();
  b.begin(0x01AE).u16(1).u16(0x0401).end();
  const std::u16string one =
      u"\x01\x01"
      u"Cone\x03"
      u"Book.xls";
  const std::u16string two =
      u"\x01\x01"
      u"Ctwo\x03"
      u"Book.xls";
  supBook(b, one, {u"S"});
  supBook(b, two, {u"S", u"T"});
  b.begin(0x0023).u16(0).u16(0).u16(0).u8(4).chars(u"Rate").u16(2).u8(0x1C).u8(0x17).end();
  supBook(b, one, {u"T"});
  b.begin(0x0017).u16(6);
  for (uint16_t v : {0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 1, 1, 3, 0, 0, 2, 0xFFFE, 0xFFFE}) b.u16(v);
  b.end();
  b.eof();
  b.bof8(0x0010);
  for (uint8_t ixti = 1; ixti <= 4; ++ixti) formulaRecord(b, 0, uint16_t(ixti - 1), 0, ref3d(ixti));
  formulaRecord(b, 0, 4, 0, nameX(5, 1));
  b.eof();
  return b.str();
}

Ref<CKeldaCtrl> read(const std::string& stream) {
  auto ctl = make<CKeldaCtrl>();
  biff::CXLSRead reader(ctl->workbook());
  EXPECT_TRUE(reader.readBytes(stream));
  return ctl;
}

// What the formula of a cell of the first sheet refers to, found through the links as read:
// "path|sheet" for a 3-D reference, "path|name" for an external name.
std::string target(const CXLSReadWrite& book, uint16_t row, uint8_t col) {
  const FormulaSource* f =
      book.worksheets.at(0)->cells().store().formulas().find(uint32_t(row) << 8 | col);
  if (!f || f->tokens.size() < 5) return "no formula";
  const FormulaLinks& links = book.formulaLinks;
  const size_t ixti = size_t(f->tokens[1] | f->tokens[2] << 8);
  if (ixti >= links.sheetRanges.size()) return "no entry";
  const SheetRange& r = links.sheetRanges[ixti];
  if (r.book >= links.books.size()) return "no book";
  const ExternalBook& b = links.books[r.book];
  if (f->tokens[0] == 0x39) {
    const size_t name = size_t(f->tokens[3] | f->tokens[4] << 8);
    return toUtf8(b.path) + "|" +
           (name >= 1 && name <= b.names.size() ? toUtf8(b.names[name - 1].name)
                                                : std::string("no name"));
  }
  if (r.first >= b.sheets.size() || r.first != r.last) return toUtf8(b.path) + "|no sheet";
  return toUtf8(b.path) + "|" + toUtf8(b.sheets[r.first]);
}

// Each reference keeps its document and its sheet or name.
TEST(ExternalLinks, SameFileNameInOtherFoldersAndOneFileLinkedTwice) {
  const char* expected[] = {"C:\\one\\Book.xls|S", "C:\\two\\Book.xls|S", "C:\\two\\Book.xls|T",
                            "C:\\one\\Book.xls|T", "C:\\two\\Book.xls|Rate"};
  auto ctl = read(sameFileNames());
  CXLSWrite writer(ctl->workbook());
  const std::string out = writer.buildStream();
  EXPECT_EQ(writer.formulasAsValues().total(), 0u) << writer.formulasAsValues().summary();
  auto again = read(out);
  for (uint8_t col = 0; col < std::size(expected); ++col) {
    EXPECT_EQ(target(ctl->workbook(), 0, col), expected[col]) << "as read, column " << int(col);
    EXPECT_EQ(target(again->workbook(), 0, col), expected[col]) << "written, column " << int(col);
  }
}

// The name of sheet i of the many-sheet book: 31 characters, the most a sheet name has.
std::u16string manySheet(size_t i) {
  std::u16string s = u"A sheet with a long name no ";
  for (size_t d : {i / 100, i / 10 % 10, i % 10}) s += char16_t(u'0' + d);
  return s;
}
constexpr size_t kManySheets = 400;
constexpr uint16_t kManyRefs[] = {0, 200, 399};

// Sheet Data refers to sheets 0, 200 and 399 of C:\links\Many.xls, which has 400 sheets
// (26 kB of names). Built in the model: read files with such a SUPBOOK are read below.
Ref<CKeldaCtrl> manySheetsBook() {
  auto ctl = newBook({u"Data"});
  CXLSReadWrite& book = ctl->workbook();
  FormulaLinks& links = book.formulaLinks;
  links.tabs = {u"Data"};
  ExternalBook many;
  many.kind = ExternalBook::Kind::External;
  many.path = u"C:\\links\\Many.xls";
  many.fileName = u"Many.xls";
  for (size_t i = 0; i < kManySheets; ++i) many.sheets.push_back(manySheet(i));
  links.books = {ExternalBook{}, many};
  links.sheetRanges = {{0, 0, 0}};
  CCellStorage& store = book.worksheets.at(0)->cells().store();
  store.formulas().setTab(0);
  for (size_t i = 0; i < std::size(kManyRefs); ++i) {
    links.sheetRanges.push_back({1, kManyRefs[i], kManyRefs[i]});
    CellFields cell;
    cell.formatIndex = 15;
    cell.col = uint8_t(i);
    cell.type = xlCellTypeNumberFormula;
    cell.value = automation::Variant::fromDouble(0);
    store.put(cell);
    auto source = std::make_shared<FormulaSource>();
    source->fileFormat = 8;
    const std::string tokens = ref3d(uint8_t(i + 1));
    source->tokens.assign(tokens.begin(), tokens.end());
    store.formulas().setCell(uint32_t(i), source);
  }
  return ctl;
}

std::string formulaText(CKeldaCtrl& ctl, int32_t row, int32_t col) {
  Ref<CCell> cell = ctl.Worksheets()->at(0)->Cells()->Item(row, col);
  return cell && cell->HasFormula() ? toUtf8(cell->Formula()) : "";
}

// The SUPBOOK and its CONTINUE records: none longer than a record, every sheet name whole in
// one of them; read back, the same 400 names and formulas.
TEST(ExternalLinks, ManySheetNamesGoOnInContinueRecords) {
  auto ctl = manySheetsBook();
  const std::string out = streamOf(*ctl);
  const auto records = recordsOf(out);
  size_t at = 0;
  while (at < records.size() && !(records[at].type == 0x01AE && records[at].data.size() > 4)) ++at;
  ASSERT_LT(at, records.size());
  std::vector<std::string> parts{records[at].data};
  while (at + 1 < records.size() && records[at + 1].type == 0x003C)
    parts.push_back(records[++at].data);
  EXPECT_EQ(parts.size(), 4u);  // 26 kB in records of at most 8224 bytes
  // Each part holds whole strings: a count, the option byte 1 and UTF-16 units.
  std::vector<std::u16string> strings;
  for (size_t p = 0; p < parts.size(); ++p) {
    const std::string& d = parts[p];
    EXPECT_LE(d.size(), 8224u);
    size_t i = p == 0 ? 2 : 0;
    if (p == 0) {
      EXPECT_EQ(u16At(d, 0), kManySheets);
    }
    while (i < d.size()) {
      ASSERT_LE(i + 3, d.size()) << "a string head cut, part " << p;
      const size_t n = u16At(d, i);
      ASSERT_EQ(d[i + 2], 1) << "part " << p;
      ASSERT_LE(i + 3 + 2 * n, d.size()) << "a string cut, part " << p;
      std::u16string s;
      for (size_t k = 0; k < n; ++k) s += char16_t(u16At(d, i + 3 + 2 * k));
      strings.push_back(s);
      i += 3 + 2 * n;
    }
  }
  ASSERT_EQ(strings.size(), kManySheets + 1);
  for (size_t i = 0; i < kManySheets; ++i) EXPECT_EQ(strings[i + 1], manySheet(i)) << i;
  auto again = read(out);
  const auto& books = again->workbook().formulaLinks.books;
  ASSERT_EQ(books.size(), 2u);
  EXPECT_EQ(books[1].path, u"C:\\links\\Many.xls");
  ASSERT_EQ(books[1].sheets.size(), kManySheets);
  for (size_t i = 0; i < kManySheets; ++i) EXPECT_EQ(books[1].sheets[i], manySheet(i)) << i;
  for (int32_t col = 0; col < int32_t(std::size(kManyRefs)); ++col)
    EXPECT_EQ(formulaText(*again, 0, col), formulaText(*ctl, 0, col)) << col;
  EXPECT_EQ(formulaText(*again, 0, 2), "='[Many.xls]A sheet with a long name no 399'!A1");
}

// A SUPBOOK as another program may cut it: a sheet name going on in the CONTINUE record
// after an option byte of its own, and a name starting in the next.
TEST(ExternalLinks, ASupBookReadAcrossContinueRecords) {
  RecordBuilder b;
  b.bof8(0x0005);
  b.begin(0x0085).u32(0).u8(0).u8(0).string8(u"Data", true).end();
  b.begin(0x01AE).u16(3).string16(
      u"\x01"
      u"Cut.xls",
      true);
  b.u16(5).u8(1).utf16(u"Fi").end();
  b.begin(0x003C).u8(0).bytes("rst").end();  // the rest, 8-bit
  b.begin(0x003C).string16(u"Second").string16(u"Third", true).end();
  b.begin(0x0017).u16(1).u16(0).u16(2).u16(2).end();
  b.eof();
  b.bof8(0x0010);
  formulaRecord(b, 0, 0, 0, ref3d(0));
  b.eof();
  auto ctl = read(b.str());
  const auto& books = ctl->workbook().formulaLinks.books;
  ASSERT_EQ(books.size(), 1u);
  EXPECT_EQ(books[0].sheets, (std::vector<std::u16string>{u"First", u"Second", u"Third"}));
  EXPECT_EQ(formulaText(*ctl, 0, 0), "=[Cut.xls]Third!A1");
}

// A defined name whose formula is longer than a record: an array constant of 4 rows of 250
// numbers (9 bytes each).
std::u16string bigArray() {
  std::u16string s = u"={";
  for (int i = 0; i < 1000; ++i) {
    if (i) s += i % 250 ? u',' : u';';
    for (char c : std::to_string(i)) s += char16_t(c);
  }
  return s + u"}";
}

TEST(ExternalLinks, ALongNameFormulaGoesOnInContinueRecords) {
  auto ctl = newBook({u"Data"});
  ctl->Names()->define(u"Big", bigArray());
  CXLSWrite writer(ctl->workbook());
  const std::string out = writer.buildStream();
  EXPECT_EQ(writer.formulasAsValues().total(), 0u) << writer.formulasAsValues().summary();
  const auto records = recordsOf(out);
  size_t name = 0;
  while (name < records.size() && records[name].type != 0x0018) ++name;
  ASSERT_LT(name + 1, records.size());
  EXPECT_EQ(records[name + 1].type, 0x003C);
  auto again = read(out);
  ASSERT_EQ(again->Names()->size(), 1u);
  EXPECT_EQ(again->Names()->at(0)->RefersTo(), bigArray());
}

// POI and xlrd, once each for the files of the tests above.
class ExternalLinkPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratchDir("external_links");
    auto same = read(sameFileNames());
    auto many = manySheetsBook();
    auto big = newBook({u"Data"});
    big->Names()->define(u"Big", bigArray());
    big->Worksheets()->at(0)->Cells()->setFormula(0, 0, u"=SUM(Big)");
    for (auto [ctl, file] : {std::pair{same.get(), "same.xls"}, std::pair{many.get(), "many.xls"},
                             std::pair{big.get(), "big.xls"}}) {
      files_.push_back(dir_ / file);
      ASSERT_TRUE(ctl->write(fromUtf8(files_.back().string())));
    }
  }

  std::string fileList() const {
    std::string s;
    for (const auto& f : files_) s += " '" + f.string() + "'";
    return s;
  }

  fs::path dir_;
  std::vector<fs::path> files_;
};

TEST_F(ExternalLinkPeers, PoiReadsTheSameReferences) {
  if (kSanitized) GTEST_SKIP() << "checked in the plain build";
  if (!havePoi()) GTEST_SKIP() << "POI or a JDK absent";
  const std::string out = runPoi({"tests/formula/PoiFormulas.java"}, "PoiFormulas", fileList());
  ASSERT_FALSE(HasFailure());
  std::map<std::string, std::string> texts;  // "file row col" -> text
  std::string file;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string part; std::getline(fields, part, '\t');) f.push_back(part);
    if (f.size() == 2 && f[0] == "file") file = fs::path(f[1]).filename().string();
    if (f.size() == 2 && f[0] == "error") ADD_FAILURE() << file << ": " << f[1];
    if (f.size() == 5 && (f[0] == "f" || f[0] == "x")) texts[file + " " + f[2] + " " + f[3]] = f[4];
  }
  // POI shows a path as it decodes it: the drive without its backslash, '/' between folders.
  const std::pair<const char*, const char*> expected[] = {
      {"same.xls 0 0", "'[C:one/Book.xls]S'!A1"},
      {"same.xls 0 1", "'[C:two/Book.xls]S'!A1"},
      {"same.xls 0 2", "'[C:two/Book.xls]T'!A1"},
      {"same.xls 0 3", "'[C:one/Book.xls]T'!A1"},
      {"same.xls 0 4", "Rate"},  // POI names an external name without its book
      {"many.xls 0 0", "'[C:links/Many.xls]A sheet with a long name no 000'!A1"},
      {"many.xls 0 1", "'[C:links/Many.xls]A sheet with a long name no 200'!A1"},
      {"many.xls 0 2", "'[C:links/Many.xls]A sheet with a long name no 399'!A1"},
      {"big.xls 0 0", "SUM(Big)"},
  };
  for (const auto& [where, text] : expected) EXPECT_EQ(texts[where], text) << where;
}

TEST_F(ExternalLinkPeers, XlrdOpensThem) {
  if (kSanitized) GTEST_SKIP() << "checked in the plain build";
  std::string out;
  if (runCommand("/usr/bin/python3 -c 'import xlrd' 2>/dev/null", out) != 0)
    GTEST_SKIP() << "no xlrd";
  const fs::path script = dir_ / "open.py";
  std::ofstream(script) << "import sys, xlrd\n"
                           "for path in sys.argv[1:]:\n"
                           "    book = xlrd.open_workbook(path)\n"
                           "    print(path.rsplit('/', 1)[-1], book.nsheets,\n"
                           "          [n.name for n in book.name_obj_list])\n";
  ASSERT_EQ(runCommand("/usr/bin/python3 '" + script.string() + "'" + fileList() + " 2>&1", out), 0)
      << out;
  EXPECT_EQ(out,
            "same.xls 1 []\n"
            "many.xls 1 []\n"
            "big.xls 1 ['Big']\n");
}

}  // namespace
}  // namespace kelda::test
