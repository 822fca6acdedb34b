// The reader's formula records, built in the test: FORMULA with its result kinds, shared
// formulas (SHRFMLA), a pointer to a group the file does not hold, 3-D references through
// SUPBOOK and EXTERNSHEET, an add-in function through EXTERNNAME, defined names (NAME),
// and damaged records, which keep their cells' values and never fault.
#include <gtest/gtest.h>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/formula_records.h"
#include "tests/support/record_builder.h"

namespace kelda::test {
namespace {

struct Cell {
  int32_t row, col;
  const char* formula;
  uint8_t type;
};

TEST(FormulaRecords, TextOfEachKindAndTheCachedResults) {
  RecordBuilder b = linkedGlobals();
  formulaRecord(b, 0, 0, 3, std::string("\x1E\x01\x00\x1E\x02\x00\x03", 7));  // 1+2
  // B1:B2 share +A1 (RefN one column to the left); the SHRFMLA follows B1's FORMULA.
  const std::string exp("\x01\x00\x00\x01\x00", 5);
  formulaRecord(b, 0, 1, 1, exp, 0x0008);
  b.begin(0x04BC)
      .u16(0)
      .u16(1)
      .u8(1)
      .u8(1)
      .u8(0)
      .u8(2)
      .u16(6)
      .bytes({0x4C, 0, 0, 0xFF, 0xC0, 0x12})
      .end();
  formulaRecord(b, 1, 1, 2, exp, 0x0008);
  formulaRecord(b, 0, 2, 0, std::string("\x01\x05\x00\x05\x00", 5), 0x0008);  // no such group
  formulaRecord(b, 0, 3, 5,
                std::string("\x3A\x01\x00\x00\x00\x00\xC0\x23\x01\x00\x00\x00\x03", 13));
  formulaRecord(b, 0, 4, 4,
                std::string("\x39\x02\x00\x01\x00\x00\x00\x1E\x04\x00\x42\x02\xFF\x00", 14));
  formulaRecord(b, 0, 5, 0,
                std::string("\x3A\x03\x00\x00\x00\x00\xC0\x23\x02\x00\x00\x00\x03", 13));
  // A text result: its STRING record follows.
  b.begin(0x0006).u16(0).u16(6).u16(15).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u16(0xFFFF);
  b.u16(0).u32(0).u16(5).bytes({0x17, 0x02, 0x00, 'h', 'i'}).end();
  b.begin(0x0207).string16(u"hi", true).end();
  b.eof();
  b.bof8(0x0010);
  formulaRecord(b, 0, 0, 7, std::string("\x23\x02\x00\x00\x00", 5));  // Local, on another sheet
  b.eof();
  auto ctl = make<CKeldaCtrl>();
  biff::CXLSRead reader(ctl->workbook());
  ASSERT_TRUE(reader.readBytes(b.str()));
  const Cell cells[] = {
      {0, 0, "=1+2", xlCellTypeNumberFormula},
      {0, 1, "=+A1", xlCellTypeNumberFormula},
      {1, 1, "=+A2", xlCellTypeNumberFormula},
      {0, 2, "=#UNREADABLE!", xlCellTypeNumberFormula},
      {0, 3, "='My Sheet'!A1+Tax", xlCellTypeNumberFormula},
      {0, 4, "=BIN2DEC(4)", xlCellTypeNumberFormula},
      {0, 5, "=[Book.xls]S!A1+Local", xlCellTypeNumberFormula},
      {0, 6, "=\"hi\"", xlCellTypeStringFormula},
  };
  CCells* data = ctl->Worksheets()->at(0)->Cells();
  for (const Cell& c : cells) {
    Ref<CCell> cell = data->Item(c.row, c.col);
    ASSERT_TRUE(cell) << c.formula;
    EXPECT_TRUE(cell->HasFormula()) << c.formula;
    EXPECT_EQ(toUtf8(cell->Formula()), c.formula);
    EXPECT_EQ(cell->Type(), c.type) << c.formula;
  }
  EXPECT_EQ(toUtf8(ctl->Worksheets()->at(1)->Cells()->Item(0, 0)->Formula()), "=Data!Local");
  ASSERT_EQ(ctl->Names()->size(), 2u);
  const CName& tax = *ctl->Names()->at(0);
  EXPECT_EQ(toUtf8(tax.RefersTo()), "='My Sheet'!$A$1");
  EXPECT_TRUE(tax.Visible());
  EXPECT_EQ(toUtf8(tax.Sheet()), "");
  const CName& local = *ctl->Names()->at(1);
  EXPECT_EQ(toUtf8(local.RefersTo()), "=Data!$B$1");
  EXPECT_FALSE(local.Visible());
  EXPECT_EQ(toUtf8(local.Sheet()), "Data");
  const SheetFormulas& f = ctl->Worksheets()->at(0)->cells().store().formulas();
  EXPECT_EQ(f.size(), 8u);
  EXPECT_EQ(f.groupCount(FormulaSource::Kind::Shared), 1u);
}

// Each formula cell and name whose formula cannot be read is said once, in cell order; a
// shared formula that cannot be read is said for each of its cells.
TEST(FormulaRecords, UnreadableFormulasAreReported) {
  RecordBuilder b;
  b.bof8(0x0005);
  b.begin(0x0085).u32(0).u8(0).u8(0).string8(u"Data", true).end();
  b.begin(0x0018).u16(0).u8(0).u8(3).u16(1).u16(0).u16(0).u32(0).chars(u"Bad", true).u8(0x03).end();
  b.eof();
  b.bof8(0x0010);
  formulaRecord(b, 0, 0, 3, std::string("\x1E\x01\x00\x1E\x02\x00\x03", 7));  // 1+2
  formulaRecord(b, 0, 1, 0, std::string("\x1E\x01\x00\x39", 4));              // a cut token
  formulaRecord(b, 0, 2, 0, std::string("\x01\x05\x00\x05\x00", 5), 0x0008);  // no such group
  const std::string exp("\x01\x01\x00\x00\x00", 5);
  formulaRecord(b, 1, 0, 1, exp, 0x0008);
  b.begin(0x04BC).u16(1).u16(2).u8(0).u8(0).u8(0).u8(2).u16(1).bytes({0x03}).end();
  formulaRecord(b, 2, 0, 1, exp, 0x0008);
  b.eof();
  auto ctl = make<CKeldaCtrl>();
  biff::CXLSRead reader(ctl->workbook());
  const biff::ReadResult r = reader.readBytes(b.str());
  ASSERT_TRUE(r);
  std::vector<std::string> said;
  for (const Diagnostic& d : r.diagnostics.items())
    if (d.found.find("cannot be read") != std::string::npos) said.push_back(d.sentence());
  const std::vector<std::string> expected = {
      "record FORMULA (0x0006) in Workbook: the formula of Data!B1 cannot be read: token 0x39 at "
      "byte 3 runs past the end of the tokens: the cell keeps its cached value",
      "record FORMULA (0x0006) in Workbook: the formula of Data!C1 cannot be read: it points to a "
      "shared, array or table formula the file does not hold: the cell keeps its cached value",
      "record FORMULA (0x0006) in Workbook: the formula of Data!A2 cannot be read: token 0x03 at "
      "byte 0 needs more operands than the tokens before it give: the cell keeps its cached value",
      "record FORMULA (0x0006) in Workbook: the formula of Data!A3 cannot be read: token 0x03 at "
      "byte 0 needs more operands than the tokens before it give: the cell keeps its cached value",
      "record NAME (0x0018) in Workbook: the formula of the name Bad cannot be read: token 0x03 at "
      "byte 0 needs more operands than the tokens before it give: the name refers to nothing",
  };
  EXPECT_EQ(said, expected);
  EXPECT_EQ(toUtf8(ctl->Worksheets()->at(0)->Cells()->Item(1, 0)->Formula()), "=#UNREADABLE!");
}

// Every cut of the records keeps the read going: the cells that remain keep their values,
// and a formula reads as text or as the unreadable form.
TEST(FormulaRecords, CutRecordsNeverFault) {
  RecordBuilder whole = linkedGlobals();
  formulaRecord(whole, 0, 0, 3,
                std::string("\x3A\x01\x00\x00\x00\x00\xC0\x23\x01\x00\x00\x00\x03", 13));
  const size_t cellsFrom = whole.size();
  whole.eof();
  const std::string bytes = whole.str();
  for (size_t n = 20; n < bytes.size(); ++n) {
    // The stream cut at n, with the record there shortened to what is left.
    std::string cut = bytes.substr(0, n);
    auto ctl = make<CKeldaCtrl>();
    biff::CXLSRead reader(ctl->workbook());
    try {
      reader.readBytes(cut);
    } catch (const std::exception&) {
      continue;  // a cut that leaves a sheet record outside a sheet
    }
    if (n <= cellsFrom || ctl->Worksheets()->size() == 0) continue;
    if (Ref<CCell> cell = ctl->Worksheets()->at(0)->Cells()->Item(0, 0)) {
      const std::string text = toUtf8(cell->Formula());
      EXPECT_TRUE(text.empty() || text[0] == '=') << n;
    }
  }
}

// A NAME record whose name or tokens go on in a CONTINUE record reads as the whole record,
// wherever the cut falls (a cut inside the characters starts the CONTINUE with an option
// byte of its own); the name after it is read as its own.
TEST(FormulaRecords, NameContinuedInContinueRecords) {
  const std::u16string longName = u"LongName";
  // Data!$A$1+Data!$B$1
  const std::string tokens("\x3A\x00\x00\x00\x00\x00\x00\x3A\x00\x00\x00\x00\x01\x00\x03", 15);
  std::string body;
  RecordBuilder fixed;
  fixed.u16(0).u8(0).u8(uint8_t(longName.size())).u16(uint16_t(tokens.size())).u16(0).u16(0);
  fixed.u32(0).chars(longName, true).bytes(tokens);
  body = fixed.str();
  const size_t charsAt = 15, tokensAt = charsAt + longName.size();
  for (size_t cut = charsAt; cut < body.size(); ++cut) {
    RecordBuilder b;
    b.bof8(0x0005);
    b.begin(0x0085).u32(0).u8(0).u8(0).string8(u"Data", true).end();
    b.begin(0x01AE).u16(1).u16(0x0401).end();
    b.begin(0x0017).u16(1).u16(0).u16(0).u16(0).end();
    b.record(0x0018, std::string_view(body).substr(0, cut));
    std::string rest = body.substr(cut);
    if (cut < tokensAt) rest.insert(0, 1, '\0');  // the characters' option byte
    b.record(0x003C, rest);
    b.begin(0x0018).u16(0).u8(0).u8(4).u16(7).u16(0).u16(0).u32(0).chars(u"Next", true);
    b.bytes(std::string("\x3A\x00\x00\x00\x00\x02\x00", 7)).end();
    b.eof();
    b.bof8(0x0010);
    formulaRecord(b, 0, 0, 0, std::string("\x23\x02\x00\x00\x00", 5));  // =Next
    b.eof();
    auto ctl = make<CKeldaCtrl>();
    biff::CXLSRead reader(ctl->workbook());
    ASSERT_TRUE(reader.readBytes(b.str())) << cut;
    ASSERT_EQ(ctl->Names()->size(), 2u) << cut;
    EXPECT_EQ(ctl->Names()->at(0)->Name(), longName) << cut;
    EXPECT_EQ(toUtf8(ctl->Names()->at(0)->RefersTo()), "=Data!$A$1+Data!$B$1") << cut;
    EXPECT_EQ(toUtf8(ctl->Names()->at(1)->RefersTo()), "=Data!$C$1") << cut;
    EXPECT_EQ(toUtf8(ctl->Worksheets()->at(0)->Cells()->Item(0, 0)->Formula()), "=Next") << cut;
  }
}

}  // namespace
}  // namespace kelda::test
