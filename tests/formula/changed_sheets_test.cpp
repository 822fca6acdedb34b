// Formula text after a host renames, moves or removes sheets: Cell.Formula and Name.RefersTo
// name each sheet as it is now (a removed one: #REF!), exactly as the written file does when
// it is read again, for formulas read from a file and for formulas a host set.
#include <gtest/gtest.h>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/writer/xls_write.h"
#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/dispatch.h"
#include "tests/support/formula_records.h"
#include "tests/support/record_builder.h"

namespace kelda::test {
namespace {

using automation::Variant;

// linkedGlobals(), then on Data: D1 ='My Sheet'!A1+Tax and, set by the host after the read,
// E1 =SUM('Data:My Sheet'!A1); on My Sheet: A1 =Data!A1+Data!Local.
Ref<CKeldaCtrl> book() {
  RecordBuilder b = linkedGlobals();
  formulaRecord(b, 0, 3, 5,
                std::string("\x3A\x01\x00\x00\x00\x00\xC0\x23\x01\x00\x00\x00\x03", 13));
  b.eof();
  b.bof8(0x0010);
  formulaRecord(b, 0, 0, 7,
                std::string("\x3A\x00\x00\x00\x00\x00\xC0\x23\x02\x00\x00\x00\x03", 13));
  b.eof();
  auto ctl = make<CKeldaCtrl>();
  biff::CXLSRead reader(ctl->workbook());
  EXPECT_TRUE(reader.readBytes(b.str()));
  ctl->Worksheets()->at(0)->Cells()->setFormula(0, 4, u"=SUM('Data:My Sheet'!A1)");
  return ctl;
}

CWorksheet* sheetNamed(CKeldaCtrl& ctl, std::u16string_view name) {
  for (const auto& s : ctl.workbook().worksheets.elements())
    if (s->Name() == name) return s.get();
  return nullptr;
}

std::string formulaOf(CWorksheet* sheet, int32_t row, int32_t col) {
  if (!sheet) return "no sheet";
  Ref<CCell> cell = sheet->Cells()->Item(row, col);
  return cell && cell->HasFormula() ? toUtf8(cell->Formula()) : "no formula";
}

struct Texts {
  std::string d1, e1, otherA1;  // Data's D1 and E1, A1 of the sheet read as My Sheet
  std::string tax, local;       // the names' RefersTo
};

Texts textsOf(CKeldaCtrl& ctl, std::u16string_view data, std::u16string_view other) {
  Texts t;
  t.d1 = formulaOf(sheetNamed(ctl, data), 0, 3);
  t.e1 = formulaOf(sheetNamed(ctl, data), 0, 4);
  t.otherA1 = formulaOf(sheetNamed(ctl, other), 0, 0);
  for (const auto& n : ctl.workbook().names.elements()) {
    if (n->Name() == u"Tax") t.tax = toUtf8(n->RefersTo());
    if (n->Name() == u"Local") t.local = toUtf8(n->RefersTo());
  }
  return t;
}

TEST(ChangedSheets, FormulaTextFollowsTheSheets) {
  struct Case {
    const char* what;
    void (*change)(CWorksheets&);
    const char16_t *data, *other;  // the two sheets' names after the change
    Texts expected;
  } cases[] = {
      {"nothing",
       [](CWorksheets&) {},
       u"Data",
       u"My Sheet",
       {"='My Sheet'!A1+Tax", "=SUM('Data:My Sheet'!A1)", "=Data!A1+Data!Local", "='My Sheet'!$A$1",
        "=Data!$B$1"}},
      {"My Sheet renamed",
       [](CWorksheets& s) { s.at(1)->SetName(u"Other"); },
       u"Data",
       u"Other",
       {"=Other!A1+Tax", "=SUM(Data:Other!A1)", "=Data!A1+Data!Local", "=Other!$A$1",
        "=Data!$B$1"}},
      {"Data renamed to a name that needs quotes",
       [](CWorksheets& s) { s.at(0)->SetName(u"Q 1"); },
       u"Q 1",
       u"My Sheet",
       {"='My Sheet'!A1+Tax", "=SUM('Q 1:My Sheet'!A1)", "='Q 1'!A1+'Q 1'!Local",
        "='My Sheet'!$A$1", "='Q 1'!$B$1"}},
      {"Data moved last",
       [](CWorksheets& s) {
         Ref<CWorksheet> data(s.at(0));
         s.removeAt(0);  // the same sheet, last
         s.append(data);
         s.setWorkbook(s.workbook());  // attached again
       },
       u"Data",
       u"My Sheet",
       {"='My Sheet'!A1+Tax", "=SUM('My Sheet:Data'!A1)", "=Data!A1+Data!Local", "='My Sheet'!$A$1",
        "=Data!$B$1"}},
      {"My Sheet removed",
       [](CWorksheets& s) { s.removeAt(1); },
       u"Data",
       u"My Sheet",
       {"=#REF!A1+Tax", "=SUM(#REF!A1)", "no sheet", "=#REF!$A$1", "=Data!$B$1"}},
  };
  for (const Case& c : cases) {
    auto ctl = book();
    c.change(ctl->workbook().worksheets);
    const Texts now = textsOf(*ctl, c.data, c.other);
    EXPECT_EQ(now.d1, c.expected.d1) << c.what;
    EXPECT_EQ(now.e1, c.expected.e1) << c.what;
    EXPECT_EQ(now.otherA1, c.expected.otherA1) << c.what;
    EXPECT_EQ(now.tax, c.expected.tax) << c.what;
    EXPECT_EQ(now.local, c.expected.local) << c.what;
    // The written file, read again, says the same.
    auto again = make<CKeldaCtrl>();
    biff::CXLSRead reader(again->workbook());
    ASSERT_TRUE(reader.readBytes(CXLSWrite(ctl->workbook()).buildStream())) << c.what;
    const Texts written = textsOf(*again, c.data, c.other);
    EXPECT_EQ(written.d1, now.d1) << c.what;
    EXPECT_EQ(written.e1, now.e1) << c.what;
    EXPECT_EQ(written.otherA1, now.otherA1) << c.what;
    EXPECT_EQ(written.tax, now.tax) << c.what;
    EXPECT_EQ(written.local, now.local) << c.what;
  }
}

// A name's RefersTo given by a host is kept as given; one defined by Names.Add follows its
// sheets like the read ones.
TEST(ChangedSheets, NamesAHostDefinedFollowTooAndAssignedTextIsKept) {
  auto ctl = book();
  ctl->Names()->define(u"Here", u"=Data!$C$3");
  ctl->workbook().worksheets.at(0)->SetName(u"Renamed");
  CName* here = nullptr;
  CName* tax = nullptr;
  for (const auto& n : ctl->workbook().names.elements()) {
    if (n->Name() == u"Here") here = n.get();
    if (n->Name() == u"Tax") tax = n.get();
  }
  ASSERT_TRUE(here && tax);
  EXPECT_EQ(toUtf8(here->RefersTo()), "=Renamed!$C$3");
  tax->SetRefersTo(u"=Anything");
  EXPECT_EQ(toUtf8(tax->RefersTo()), "=Anything");
}

// The same through automation, as a late-bound host renames a sheet and asks for the texts.
TEST(ChangedSheets, ThroughAutomation) {
  auto ctl = book();
  Ref<CWorksheet> mine(ctl->Worksheets()->at(1));
  ASSERT_TRUE(put(mine.get(), u"Name", Variant::fromString(u"Mine")).ok());
  Ref<CCell> d1(ctl->Worksheets()->at(0)->Cells()->Item(0, 3));
  EXPECT_EQ(invoke(d1.get(), u"Formula").asString(), u"=Mine!A1+Tax");
  Ref<CName> tax(ctl->Names()->at(0));
  EXPECT_EQ(invoke(tax.get(), u"RefersTo").asString(), u"=Mine!$A$1");
  ASSERT_TRUE(put(tax.get(), u"RefersTo", Variant::fromString(u"=Given")).ok());
  EXPECT_EQ(invoke(tax.get(), u"RefersTo").asString(), u"=Given");
}

// A sheet-local name read with its sheet is named with the sheet as it is now: its Sheet, a
// lookup by "Sheet!Name", a host formula on the sheet and a redefinition all find it.
TEST(ChangedSheets, LocalNamesGoByTheirSheetsNameNow) {
  auto ctl = book();
  ctl->workbook().worksheets.at(0)->SetName(u"Renamed");
  CNames& names = ctl->workbook().names;
  CName* local = names.Item(Variant::fromString(u"Renamed!Local"));
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(toUtf8(local->Sheet()), "Renamed");
  EXPECT_EQ(names.Item(Variant::fromString(u"Data!Local")), nullptr);
  ctl->Worksheets()->at(0)->Cells()->setFormula(5, 0, u"=Local*2");
  EXPECT_EQ(formulaOf(sheetNamed(*ctl, u"Renamed"), 5, 0), "=Local*2");
  const int32_t count = names.Count();
  names.define(u"Renamed!Local", u"=Renamed!$B$2");
  EXPECT_EQ(names.Count(), count);
  EXPECT_EQ(toUtf8(local->RefersTo()), "=Renamed!$B$2");
  // A sheet a host gives the name is kept as given.
  local->SetSheet(u"Elsewhere");
  EXPECT_EQ(toUtf8(local->Sheet()), "Elsewhere");
}

}  // namespace
}  // namespace kelda::test
