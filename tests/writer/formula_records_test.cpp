// Formula records as the writer writes them: FORMULA with each kind of cached result and
// the STRING after a text, a shared formula expanded at each of its cells, ARRAY and TABLE
// after their first cell, and the SUPBOOK, EXTERNNAME, EXTERNSHEET and NAME records the
// tokens refer to, kept pointing at the same sheets when the host moves, renames or removes
// sheets. A formula that cannot be written is written as its value and counted; a formula
// never calculated marks the file for recalculation. Workbooks are built as records, read
// by our reader, written, and the written records compared and read again.
#include <gtest/gtest.h>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/writer/xls_write.h"
#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/formula_records.h"
#include "tests/support/record_builder.h"
#include "tests/writer/written.h"

namespace kelda::test {
namespace {

std::string str(std::initializer_list<uint8_t> b) {
  return bytes(b);
}

const std::string kRef3d = str({0x3A, 0x01, 0x00, 0x00, 0x00, 0x00, 0xC0});  // 'My Sheet'!A1
const std::string kName = str({0x23, 0x01, 0x00, 0x00, 0x00});               // Tax
const std::string kExpB1 = str({0x01, 0x00, 0x00, 0x01, 0x00});              // group at B1

// The first sheet's cells: 1+2 (3), B1:B2 sharing +A1 (A1 one column left), C1 pointing to
// no group, 'My Sheet'!A1+Tax, BIN2DEC(4), [Book.xls]S!A1+Local, a text result, TRUE, #N/A;
// "My Sheet" refers to Local with a 3-D reference to Data.
std::string book() {
  RecordBuilder b = linkedGlobals();
  formulaRecord(b, 0, 0, 3, str({0x1E, 0x01, 0x00, 0x1E, 0x02, 0x00, 0x03}));
  formulaRecord(b, 0, 1, 1, kExpB1, 0x0008);
  b.begin(0x04BC).u16(0).u16(1).u8(1).u8(1).u8(0).u8(2).u16(6);
  b.bytes({0x4C, 0x00, 0x00, 0xFF, 0xC0, 0x12}).end();
  formulaRecord(b, 1, 1, 2, kExpB1, 0x0008);
  formulaRecord(b, 0, 2, 9, str({0x01, 0x05, 0x00, 0x05, 0x00}), 0x0008);
  formulaRecord(b, 0, 3, 5, kRef3d + kName + str({0x03}));
  formulaRecord(
      b, 0, 4, 4,
      str({0x39, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x1E, 0x04, 0x00, 0x42, 0x02, 0xFF, 0x00}));
  formulaRecord(
      b, 0, 5, 0,
      str({0x3A, 0x03, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x23, 0x02, 0x00, 0x00, 0x00, 0x03}));
  b.begin(0x0006).u16(0).u16(6).u16(15).bytes({0, 0, 0, 0, 0, 0, 0xFF, 0xFF}).u16(0).u32(0);
  b.u16(5).bytes({0x17, 0x02, 0x00, 'h', 'i'}).end();
  b.begin(0x0207).string16(u"hi", true).end();
  b.begin(0x0006).u16(0).u16(7).u16(15).bytes({1, 0, 1, 0, 0, 0, 0xFF, 0xFF}).u16(0).u32(0);
  b.u16(2).bytes({0x1D, 0x01}).end();
  b.begin(0x0006).u16(0).u16(8).u16(15).bytes({2, 0, 0x2A, 0, 0, 0, 0xFF, 0xFF}).u16(0).u32(0);
  b.u16(2).bytes({0x1C, 0x2A}).end();
  b.eof();
  b.bof8(0x0010);
  formulaRecord(b, 0, 0, 7,
                str({0x3A, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x23, 0x02, 0x00, 0x00, 0x00,
                     0x03}));  // Data!A1+Local
  b.eof();
  return b.str();
}

Ref<CKeldaCtrl> read(const std::string& stream) {
  auto ctl = make<CKeldaCtrl>();
  biff::CXLSRead reader(ctl->workbook());
  EXPECT_TRUE(reader.readBytes(stream));
  return ctl;
}

// The records of a type in one substream (0 the globals, 1 the first sheet ...).
std::vector<std::string> dataOf(std::string_view stream, uint16_t type, size_t substream) {
  std::vector<std::string> out;
  size_t at = 0;
  for (const Rec& r : recordsOf(stream)) {
    if (r.type == 0x0809 && r.offset > 0) ++at;
    if (at == substream && r.type == type) out.push_back(r.data);
  }
  return out;
}

std::string formulaText(CKeldaCtrl& ctl, size_t sheet, int32_t row, int32_t col) {
  Ref<CCell> cell = ctl.Worksheets()->at(sheet)->Cells()->Item(row, col);
  return cell && cell->HasFormula() ? toUtf8(cell->Formula()) : "";
}

TEST(FormulaWrite, EachFormulaRecordAndItsResult) {
  auto ctl = read(book());
  CXLSWrite writer(ctl->workbook());
  const std::string out = writer.buildStream();
  const auto head = [](uint16_t row, uint16_t col, std::initializer_list<uint8_t> result) {
    return str({uint8_t(row), 0, uint8_t(col), 0, 0x0F, 0}) + str(result) + str({0, 0, 0, 0, 0, 0});
  };
  const auto tokens = [](std::string t) { return str({uint8_t(t.size()), 0}) + t; };
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {
      {"1+2, its number result",
       head(0, 0, {0, 0, 0, 0, 0, 0, 0x08, 0x40}) + tokens(str({0x1E, 1, 0, 0x1E, 2, 0, 0x03}))},
      // +A1 at B1 and +A2 at B2: the relative reference made a plain one of each cell.
      {"the shared formula at B1",
       head(0, 1, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}) + tokens(str({0x44, 0, 0, 0, 0xC0, 0x12}))},
      {"a 3-D reference and a name",
       head(0, 3, {0, 0, 0, 0, 0, 0, 0x14, 0x40}) + tokens(kRef3d + kName + str({0x03}))},
      {"an add-in function",
       head(0, 4, {0, 0, 0, 0, 0, 0, 0x10, 0x40}) +
           tokens(str({0x39, 2, 0, 1, 0, 0, 0, 0x1E, 4, 0, 0x42, 2, 0xFF, 0}))},
      {"another workbook's sheet and a local name",
       head(0, 5, {0, 0, 0, 0, 0, 0, 0, 0}) +
           tokens(str({0x3A, 3, 0, 0, 0, 0, 0xC0, 0x23, 2, 0, 0, 0, 0x03}))},
      {"a text result (STRING follows)",
       head(0, 6, {0, 0, 0, 0, 0, 0, 0xFF, 0xFF}) + tokens(str({0x17, 2, 0, 'h', 'i'}))},
      {"a boolean result", head(0, 7, {1, 0, 1, 0, 0, 0, 0xFF, 0xFF}) + tokens(str({0x1D, 1}))},
      {"an error result",
       head(0, 8, {2, 0, 0x2A, 0, 0, 0, 0xFF, 0xFF}) + tokens(str({0x1C, 0x2A}))},
      {"the shared formula at B2",
       head(1, 1, {0, 0, 0, 0, 0, 0, 0, 0x40}) + tokens(str({0x44, 1, 0, 0, 0xC0, 0x12}))},
  };
  const std::vector<std::string> written = dataOf(out, 0x0006, 1);
  ASSERT_EQ(written.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(written[i], cases[i].data) << cases[i].what;
  // STRING right after the text's FORMULA; C1, whose group is missing, as its value.
  const auto records = recordsOf(out);
  for (size_t i = 0; i + 1 < records.size(); ++i)
    if (records[i].type == 0x0006 && u16At(records[i].data, 2) == 6) {
      EXPECT_EQ(records[i + 1].type, 0x0207);
    }
  EXPECT_EQ(dataOf(out, 0x0207, 1), std::vector<std::string>{str({2, 0, 1, 'h', 0, 'i', 0})});
  EXPECT_EQ(writer.formulasAsValues().total(), 1u);
  EXPECT_EQ(writer.formulasAsValues().summary(),
            "1 formula (1: a cell of a shared, array or table formula the workbook no longer "
            "holds)");
  ASSERT_EQ(writer.diagnostics().items().size(), 1u);
  EXPECT_EQ(writer.diagnostics().items()[0].sentence(),
            "record FORMULA (0x0006) in Workbook: 1 formula: a cell of a shared, array or table "
            "formula the workbook no longer holds: written as their cached values");
  // Read again, every formula reads as it did.
  auto again = read(out);
  for (int32_t col = 0; col <= 8; ++col)
    if (col != 2) {
      EXPECT_EQ(formulaText(*again, 0, 0, col), formulaText(*ctl, 0, 0, col)) << col;
    }
  EXPECT_EQ(formulaText(*again, 0, 1, 1), "=+A2");
  EXPECT_EQ(formulaText(*again, 1, 0, 0), "=Data!A1+Data!Local");
}

TEST(FormulaWrite, LinkRecordsInTheGlobals) {
  auto ctl = read(book());
  const std::string out = streamOf(*ctl);
  EXPECT_EQ(
      dataOf(out, 0x01AE, 0),
      (std::vector<std::string>{str({2, 0, 0x01, 0x04}), str({1, 0, 0x01, 0x3A}),
                                str({1, 0,   9, 0,   1, 1,   0, 'B', 0, 'o', 0, 'o', 0,   'k',
                                     0, '.', 0, 'x', 0, 'l', 0, 's', 0, 1,   0, 1,   'S', 0})}));
  EXPECT_EQ(dataOf(out, 0x0023, 0),
            std::vector<std::string>{str({0,   0, 0,   0, 0,   0, 7,   1, 'B', 0, 'I',  0,   'N', 0,
                                          '2', 0, 'D', 0, 'E', 0, 'C', 0, 2,   0, 0x1C, 0x17})});
  EXPECT_EQ(dataOf(out, 0x0017, 0),
            std::vector<std::string>{str({4, 0, 0, 0,    0,    0,    0,    0, 0, 0, 1, 0, 1,
                                          0, 1, 0, 0xFE, 0xFF, 0xFE, 0xFF, 2, 0, 0, 0, 0, 0})});
  EXPECT_EQ(
      dataOf(out, 0x0018, 0),
      (std::vector<std::string>{str({0, 0,   0, 3,   7, 0,   0, 0,    0, 0, 0, 0, 0, 0,
                                     1, 'T', 0, 'a', 0, 'x', 0, 0x3A, 1, 0, 0, 0, 0, 0}),
                                str({1, 0,   0, 5,   7, 0,   0, 0,   1, 0,    0, 0, 0, 0, 1, 'L',
                                     0, 'o', 0, 'c', 0, 'a', 0, 'l', 0, 0x3A, 0, 0, 0, 0, 1, 0})}));
  // In the order readers expect: BOUNDSHEETs, COUNTRY, SUPBOOK and its EXTERNNAMEs, EXTERNSHEET,
  // NAMEs.
  std::vector<uint16_t> order;
  for (const Rec& r : recordsOf(out)) {
    if (r.type == 0x0809 && r.offset > 0) break;
    if (r.type == 0x0085 || r.type == 0x008C || r.type == 0x01AE || r.type == 0x0023 ||
        r.type == 0x0017 || r.type == 0x0018)
      order.push_back(r.type);
  }
  EXPECT_EQ(order, (std::vector<uint16_t>{0x0085, 0x0085, 0x008C, 0x01AE, 0x01AE, 0x0023, 0x01AE,
                                          0x0017, 0x0018, 0x0018}));
}

// The host changes the sheets; every reference still names the sheet it did, a removed one
// becoming #REF!, and a sheet-local name goes with its sheet.
TEST(FormulaWrite, ReferencesFollowTheirSheets) {
  struct Case {
    const char* what;
    void (*change)(CWorksheets&);
    std::string externSheet;      // the entries of Data and My Sheet
    std::vector<uint16_t> itabs;  // of the names written
    const char* textOnData;       // D1 of Data, read again
  } cases[] = {
      {"nothing",
       [](CWorksheets&) {},
       str({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}),
       {0, 1},
       "='My Sheet'!A1+Tax"},
      {"My Sheet renamed",
       [](CWorksheets& s) { s.at(1)->SetName(u"Other"); },
       str({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}),
       {0, 1},
       "=Other!A1+Tax"},
      {"the sheets swapped",
       [](CWorksheets& s) {
         Ref<CWorksheet> data(s.at(0));
         s.removeAt(0);  // the same sheet, last
         s.append(data);
       },
       str({0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}),
       {0, 2},
       "='My Sheet'!A1+Tax"},
      {"My Sheet removed",
       [](CWorksheets& s) { s.removeAt(1); },
       str({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
       {0, 1},
       "=#REF!A1+Tax"},
  };
  for (const Case& c : cases) {
    auto ctl = read(book());
    c.change(ctl->workbook().worksheets);
    const std::string out = streamOf(*ctl);
    const std::vector<std::string> table = dataOf(out, 0x0017, 0);
    ASSERT_EQ(table.size(), 1u) << c.what;
    EXPECT_EQ(table[0].substr(2, 12), c.externSheet) << c.what;
    std::vector<uint16_t> itabs;
    for (const std::string& n : dataOf(out, 0x0018, 0)) itabs.push_back(u16At(n, 8));
    EXPECT_EQ(itabs, c.itabs) << c.what;
    auto again = read(out);
    size_t data = 0;
    while (again->Worksheets()->at(data)->Name() != u"Data") ++data;
    EXPECT_EQ(formulaText(*again, data, 0, 3), c.textOnData) << c.what;
  }
}

// A BIFF5 workbook's 3-D reference, through its EXTERNSHEET record, becomes a BIFF8 one
// through the SUPBOOK of this workbook and an EXTERNSHEET entry; a removed sheet, #REF!.
TEST(FormulaWrite, ReferencesOfAnEarlierVersionAreTranslated) {
  RecordBuilder b;
  b.bof5(0x0005, 3500, 1995);
  b.begin(0x0085).u32(0).u8(0).u8(0).u8(3).bytes("One").end();
  b.begin(0x0085).u32(0).u8(0).u8(0).u8(3).bytes("Two").end();
  b.begin(0x0016).u16(1).end();
  b.begin(0x0017).u8(4).bytes("\x03Two").end();
  b.eof();
  b.bof5(0x0010, 3500, 1995);
  // Two!$A$1: EXTERNSHEET -1, 8 unused bytes, tabs 1 to 1, row 0, column 0, both absolute.
  formulaRecord(b, 0, 0, 0, str({0x3A, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0}));
  b.eof();
  b.bof5(0x0010, 3500, 1995);
  b.eof();
  struct Case {
    const char* what;
    bool removeTwo;
    std::string entry;
    const char* text;
  } cases[] = {
      {"as read", false, str({1, 0, 0, 0, 1, 0, 1, 0}), "=Two!$A$1"},
      {"Two removed", true, str({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), "=#REF!$A$1"},
  };
  for (const Case& c : cases) {
    auto ctl = read(b.str());
    if (c.removeTwo) ctl->workbook().worksheets.removeAt(1);
    const std::string out = streamOf(*ctl);
    const auto sheets = ctl->workbook().worksheets.size();
    EXPECT_EQ(dataOf(out, 0x01AE, 0), std::vector<std::string>{str({uint8_t(sheets), 0, 1, 4})})
        << c.what;
    EXPECT_EQ(dataOf(out, 0x0017, 0), std::vector<std::string>{c.entry}) << c.what;
    const auto f = dataOf(out, 0x0006, 1);
    ASSERT_EQ(f.size(), 1u) << c.what;
    EXPECT_EQ(f[0].substr(20), str({7, 0, 0x3A, 0, 0, 0, 0, 0, 0})) << c.what;
    EXPECT_EQ(formulaText(*read(out), 0, 0, 0), c.text) << c.what;
  }
}

// ARRAY after the first cell of an array formula, TABLE after the first cell of a data table;
// the other cells point to them. Without its first cell, an array formula's cells are values.
TEST(FormulaWrite, ArrayFormulasAndDataTables) {
  auto build = [] {
    RecordBuilder b;
    b.bof8(0x0005);
    b.begin(0x0085).u32(0).u8(0).u8(0).string8(u"Data", true).end();
    b.eof();
    b.bof8(0x0010);
    const std::string expC2 = str({0x01, 1, 0, 2, 0}), tblE4 = str({0x02, 3, 0, 4, 0});
    formulaRecord(b, 1, 2, 5, expC2);
    b.begin(0x0221).u16(1).u16(1).u8(2).u8(3).u16(0).u32(0).u16(3).bytes({0x1E, 5, 0}).end();
    formulaRecord(b, 1, 3, 5, expC2);
    formulaRecord(b, 3, 4, 1, tblE4);
    b.begin(0x0236).u16(3).u16(4).u8(4).u8(4).u16(0).u16(0).u16(1).u16(0).u16(0).end();
    formulaRecord(b, 4, 4, 2, tblE4);
    b.eof();
    return b.str();
  };
  {
    auto ctl = read(build());
    const std::string out = streamOf(*ctl);
    std::vector<uint16_t> order;
    for (const Rec& r : recordsOf(out))
      if (r.type == 0x0006 || r.type == 0x0221 || r.type == 0x0236) order.push_back(r.type);
    EXPECT_EQ(order, (std::vector<uint16_t>{0x0006, 0x0221, 0x0006, 0x0006, 0x0236, 0x0006}));
    EXPECT_EQ(
        dataOf(out, 0x0221, 1),
        std::vector<std::string>{str({1, 0, 1, 0, 2, 3, 0, 0, 0, 0, 0, 0, 3, 0, 0x1E, 5, 0})});
    EXPECT_EQ(dataOf(out, 0x0236, 1),
              std::vector<std::string>{str({3, 0, 4, 0, 4, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0})});
    const auto f = dataOf(out, 0x0006, 1);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[1].substr(20), str({5, 0, 0x01, 1, 0, 2, 0}));
    EXPECT_EQ(f[3].substr(20), str({5, 0, 0x02, 3, 0, 4, 0}));
    auto again = read(out);
    EXPECT_EQ(formulaText(*again, 0, 1, 3), "{=5}");
    EXPECT_EQ(formulaText(*again, 0, 4, 4), formulaText(*ctl, 0, 4, 4));
  }
  auto ctl = read(build());
  ctl->workbook().worksheets.at(0)->cells().store().remove(1, 2);
  CXLSWrite writer(ctl->workbook());
  const std::string out = writer.buildStream();
  EXPECT_EQ(dataOf(out, 0x0221, 1).size(), 0u);
  EXPECT_EQ(dataOf(out, 0x0006, 1).size(), 2u);
  EXPECT_EQ(writer.formulasAsValues().total(), 1u);
}

// A formula a host set, never calculated: the empty result, recalculated always, and the file
// marked so that readers recalculate it (RECALCID with engine 0, UNCALCED in its sheet only).
TEST(FormulaWrite, UncalculatedFormulasMarkTheFileForRecalculation) {
  auto ctl = newBook({u"One", u"Two"});
  CCellStorage& store = ctl->workbook().worksheets.at(1)->cells().store();
  CellFields cell;
  cell.formatIndex = 15;
  cell.row = 0;
  cell.col = 0;
  cell.type = xlCellTypeNumberFormula;
  cell.value = automation::Variant::fromDouble(0);
  store.put(cell);
  auto source = std::make_shared<FormulaSource>();
  source->fileFormat = 8;
  source->calculated = false;
  source->tokens = {0x1E, 1, 0, 0x1E, 2, 0, 0x03};
  store.formulas().setCell(0, source);
  const std::string out = streamOf(*ctl);
  EXPECT_EQ(only(out, 0x01C1), str({0xC1, 0x01, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(dataOf(out, 0x005E, 1).size(), 0u);
  EXPECT_EQ(dataOf(out, 0x005E, 2), std::vector<std::string>{str({0, 0})});
  const auto f = dataOf(out, 0x0006, 2);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].substr(6, 10), str({3, 0, 0, 0, 0, 0, 0xFF, 0xFF, 1, 0}));
  // Right after the sheet's BOF.
  const auto records = recordsOf(out);
  size_t bofs = 0;
  for (size_t i = 0; i < records.size(); ++i)
    if (records[i].type == 0x0809 && ++bofs == 3) {
      EXPECT_EQ(records[i + 1].type, 0x005E);
    }
  // Without one, the engine id of a calculated workbook.
  source->calculated = true;
  EXPECT_NE(only(streamOf(*ctl), 0x01C1), str({0xC1, 0x01, 0, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace kelda::test
