// Formulas and names a host sets from text: the tokens compiled into the cell and the name,
// the text read back through the decompiler, the constants a text without '=' stands for,
// the link tables a formula adds to (and leaves alone when it does not compile), and the
// syntax errors a late-bound host is given, with their positions.
#include <gtest/gtest.h>

#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/dispatch.h"

namespace kelda::test {
namespace {

// A new workbook of two sheets, Data and "My Sheet", with cells Data!A1 (a number in format
// 20) and Data!B1; the workbook-wide name Rate and Tax local to "My Sheet".
struct Book {
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
  Book() {
    ctl->InitContent();
    ctl->Worksheets()->appendNew(u"Data");
    ctl->Worksheets()->appendNew(u"My Sheet");
    data().add({20, 0, 0, xlCellTypeFloat, Variant::fromDouble(4)});
    data().add({15, 0, 1, xlCellTypeFloat, Variant::fromDouble(5)});
    ctl->Names()->define(u"Rate", u"=Data!$A$1");
    ctl->Names()->define(u"'My Sheet'!Tax", u"=0.2");
  }
  CCells& data() { return ctl->Worksheets()->at(0)->cells(); }
  CCells& mine() { return ctl->Worksheets()->at(1)->cells(); }
  const FormulaLinks& links() { return ctl->workbook().formulaLinks; }
  std::string formulaAt(CCells& cells, int32_t row, int32_t col) {
    Ref<CCell> c = cells.Item(row, col);
    return c ? toUtf8(c->Formula()) : "(no cell)";
  }
};

struct Case {
  const char16_t* text;
  const char* shown;  // what Formula gives back; null for the text itself
};

TEST(HostFormulas, SetFormulasReadBackAsText) {
  const Case cases[] = {
      {u"=1+2*3", nullptr},
      {u"=(1+2)*3", nullptr},
      {u"=-2^2", nullptr},
      {u"=50%", nullptr},
      {u"=\"a\"&\"b\"", nullptr},
      {u"=A1>=B1", nullptr},
      {u"=sum(a1:a10)*2", "=SUM(A1:A10)*2"},
      {u"=SUM($A$1:B$2,C3)", nullptr},
      {u"=AVERAGE(A:A)", nullptr},
      {u"=SUM(2:3)", nullptr},
      {u"=IF(A1>1,\"big\",\"small\")", nullptr},
      {u"=IF(A1,1)", nullptr},
      {u"=CHOOSE(2,\"x\",\"y\",\"z\")", nullptr},
      {u"=VLOOKUP(4,A1:B3,2,FALSE)", nullptr},
      {u"=INDEX(A1:B3,MATCH(5,B1:B3,0),1)", nullptr},
      {u"='My Sheet'!A1+Data!B2", nullptr},
      {u"=SUM('Data:My Sheet'!A1)", nullptr},
      {u"=SUM(Data:Data!A1)", "=SUM(Data!A1)"},
      {u"=Rate*2", nullptr},
      {u"=rate", "=Rate"},
      {u"='My Sheet'!Tax*2", nullptr},
      {u"='my sheet'!tax", "='My Sheet'!Tax"},
      {u"=SUM({1,2;3,4})", nullptr},
      {u"={1,\"a\";TRUE,#N/A}", nullptr},
      {u"=#DIV/0!", nullptr},
      {u"=NOW()", nullptr},
      {u"=(A1:B2 B1:B3)", nullptr},
      {u"=LEN(UPPER(\"x\"))", nullptr},
  };
  for (const Case& c : cases) {
    Book b;
    b.data().setFormula(2, 3, c.text);
    EXPECT_EQ(b.formulaAt(b.data(), 2, 3), c.shown ? c.shown : toUtf8(c.text)) << toUtf8(c.text);
    const FormulaSource* f = b.data().store().formulas().find(CellPlace{2, 3}.key());
    ASSERT_TRUE(f) << toUtf8(c.text);
    EXPECT_FALSE(f->calculated);
    EXPECT_EQ(f->fileFormat, 8);
    EXPECT_EQ(f->kind, FormulaSource::Kind::Cell);
  }
}

// A formula keeps the cell's format; its cached value is the empty result.
TEST(HostFormulas, FormulaCellIsBlankUntilRecalculated) {
  Book b;
  Ref<CCell> a1 = b.data().Item(0, 0);
  a1->SetFormula(u"=B1*2");
  EXPECT_TRUE(a1->attached());
  EXPECT_TRUE(a1->HasFormula());
  EXPECT_EQ(a1->Type(), xlCellTypeBlank);
  EXPECT_EQ(a1->Value().type(), VT_EMPTY);
  EXPECT_EQ(a1->FormatIndex(), 20);
  // An empty place gets a cell of the default format.
  b.data().setFormula(5, 5, u"=A1");
  Ref<CCell> made = b.data().Item(5, 5);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->FormatIndex(), kDefaultCellFormat);
  EXPECT_EQ(toUtf8(made->Formula()), "=A1");
}

// Without '=' the text is a constant, as Excel takes it, and replaces a formula.
TEST(HostFormulas, TextWithoutEqualsIsAConstant) {
  struct Constant {
    const char16_t* text;
    uint8_t type;
    double number;  // or the boolean, or the error code
    const char16_t* string;
  };
  const Constant cases[] = {
      {u"12", xlCellTypeFloat, 12, nullptr},     {u" -1.5e2 ", xlCellTypeFloat, -150, nullptr},
      {u"+3", xlCellTypeFloat, 3, nullptr},      {u".5", xlCellTypeFloat, 0.5, nullptr},
      {u"TRUE", xlCellTypeBoolean, 1, nullptr},  {u"false", xlCellTypeBoolean, 0, nullptr},
      {u"#N/A", xlCellTypeError, 0x2A, nullptr}, {u"#div/0!", xlCellTypeError, 0x07, nullptr},
      {u"abc", xlCellTypeString, 0, u"abc"},     {u"1,000", xlCellTypeString, 0, u"1,000"},
      {u"inf", xlCellTypeString, 0, u"inf"},     {u" =1", xlCellTypeString, 0, u" =1"},
      {u"", xlCellTypeBlank, 0, nullptr},
  };
  for (const Constant& c : cases) {
    Book b;
    Ref<CCell> cell = b.data().Item(0, 1);
    cell->SetFormula(u"=A1");
    cell->SetFormula(c.text);
    const std::string what = toUtf8(c.text);
    EXPECT_FALSE(cell->HasFormula()) << what;
    EXPECT_EQ(cell->Formula(), u"") << what;
    EXPECT_EQ(cell->Type(), c.type) << what;
    const Variant value = cell->Value();
    const VARIANT& v = value.get();
    switch (c.type) {
      case xlCellTypeFloat:
        EXPECT_EQ(v.dblVal, c.number) << what;
        break;
      case xlCellTypeBoolean:
      case xlCellTypeError:
        EXPECT_EQ(v.bVal, uint8_t(c.number)) << what;
        break;
      case xlCellTypeString:
        EXPECT_EQ(b.ctl->Worksheets()->sharedStrings().Get(v.ulVal), c.string) << what;
        break;
      default:
        EXPECT_EQ(v.vt, VT_EMPTY) << what;
    }
  }
}

// 3-D references go through this workbook's SUPBOOK (made once) and one EXTERNSHEET entry
// per sheet range; a new workbook's sheets are listed in their order.
TEST(HostFormulas, ReferencesAddTheLinksTheyNeed) {
  Book b;
  b.data().setFormula(1, 0, u"='My Sheet'!A1");
  b.data().setFormula(1, 1, u"='my sheet'!B2+Data!A1+'My Sheet'!C3");
  b.mine().setFormula(0, 0, u"=SUM('My Sheet:Data'!A1)");  // in either order
  const FormulaLinks& l = b.links();
  ASSERT_EQ(l.tabs, (std::vector<std::u16string>{u"Data", u"My Sheet"}));
  ASSERT_EQ(l.books.size(), 1u);
  EXPECT_EQ(l.books[0].kind, ExternalBook::Kind::Self);
  ASSERT_EQ(l.sheetRanges.size(), 3u);
  const uint16_t expected[][3] = {{0, 0, 0}, {0, 1, 1}, {0, 0, 1}};  // Rate's first
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(l.sheetRanges[i].book, expected[i][0]) << i;
    EXPECT_EQ(l.sheetRanges[i].first, expected[i][1]) << i;
    EXPECT_EQ(l.sheetRanges[i].last, expected[i][2]) << i;
  }
  EXPECT_EQ(b.formulaAt(b.mine(), 0, 0), "=SUM('Data:My Sheet'!A1)");
  // Each sheet keeps its place in the tables, which is how the writer finds it, renamed or
  // not; a sheet added later is placed after them.
  b.ctl->Worksheets()->appendNew(u"Later");
  b.data().setFormula(3, 0, u"=Later!A1");
  b.ctl->Worksheets()->at(2)->SetName(u"Renamed");
  for (int32_t s = 0; s < 3; ++s)
    EXPECT_EQ(b.ctl->Worksheets()->at(size_t(s))->cells().store().formulas().tab(), s);
  EXPECT_EQ(l.sheetRanges.back().first, 2);
  // Names are counted as formulas use them: Rate once, however often it is used.
  b.data().setFormula(2, 0, u"=Rate+rate");
  ASSERT_EQ(l.definedNames.size(), 1u);
  EXPECT_EQ(l.definedNames[0].name, u"Rate");
}

// A sheet-local name is seen from its sheet, where it hides a workbook-wide one.
TEST(HostFormulas, LocalNamesAreSeenFromTheirSheet) {
  Book b;
  b.mine().setFormula(0, 0, u"=Tax*2");
  EXPECT_EQ(b.formulaAt(b.mine(), 0, 0), "=Tax*2");
  EXPECT_THROW(b.data().setFormula(3, 0, u"=Tax*2"), Error);
  b.ctl->Names()->define(u"Tax", u"=0.3");
  b.ctl->Names()->define(u"Data!Tax", u"=0.1");
  b.data().setFormula(3, 0, u"=Tax");
  b.mine().setFormula(3, 0, u"=Tax");
  const FormulaLinks& l = b.links();
  auto nameOf = [&](CCells& cells, uint16_t row) {
    const FormulaSource* f = cells.store().formulas().find(CellPlace{row, 0}.key());
    const uint16_t index = uint16_t(f->tokens[1] | f->tokens[2] << 8);
    return l.definedNames.at(index - 1u);
  };
  EXPECT_EQ(nameOf(b.data(), 3).sheet, 0);
  EXPECT_EQ(nameOf(b.mine(), 3).sheet, 1);
}

// Syntax errors reach a late-bound host as E_INVALIDARG with the position (counted from 0
// in the text given) and what was expected; the cell and the link tables stay as they were.
TEST(HostFormulas, SyntaxErrorsNameThePositionAndLeaveTheCell) {
  struct Bad {
    const char16_t* text;
    const char* said;
  };
  const Bad cases[] = {
      {u"=SUM(A1", "at 7, expected ',' or ')' in the arguments of SUM"},
      {u"=1+", "at 3, expected a value, a reference or '('"},
      {u"=1 2", "at 3, expected an operator or the end of the formula"},
      {u"=\"abc", "at 1, a string without its closing \""},
      {u"=#BAD!", "at 1, an error value"},
      {u"=NOSUCH(1)", "at 1, a built-in function (NOSUCH is none)"},
      {u"=IF(1)", "at 1, IF takes 2 to 3 arguments, not 1"},
      {u"=Nowhere!A1", "at 1, a sheet of this workbook (there is no sheet Nowhere)"},
      {u"='My Sheet'!A1+Unknown", "at 15, a defined name, a reference or a function"},
      {u"={1,2;3}", "at 1, an array whose rows have the same number of values"},
      {u"=Data!Rate", "at 6, a name of sheet Data (Rate is none)"},
      {u"=A1:1", "at 1, two ends of the same kind"},
      {u"=", "a formula after '='"},
      {u"=1)", "at 2, expected an operator or the end of the formula"},
  };
  for (const Bad& c : cases) {
    Book b;
    const FormulaLinks before = b.links();
    Ref<CCell> cell = b.data().Item(0, 1);
    Call r = put(cell.get(), u"Formula", S(c.text));
    const std::string what = toUtf8(c.text);
    EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << what;
    EXPECT_EQ(r.scode, E_INVALIDARG) << what;
    EXPECT_NE(toUtf8(r.description).find(c.said), std::string::npos)
        << what << ": " << toUtf8(r.description);
    EXPECT_FALSE(cell->HasFormula()) << what;
    EXPECT_EQ(cell->Type(), xlCellTypeFloat) << what;
    EXPECT_EQ(cell->Value().get().dblVal, 5) << what;
    EXPECT_EQ(b.links().sheetRanges.size(), before.sheetRanges.size()) << what;
    EXPECT_EQ(b.links().books.size(), before.books.size()) << what;
    EXPECT_EQ(b.links().tabs.size(), before.tabs.size()) << what;
    EXPECT_EQ(b.links().definedNames.size(), before.definedNames.size()) << what;
    EXPECT_EQ(b.ctl->Worksheets()->at(0)->cells().store().formulas().tab(), 0) << what;
  }
}

// Through the automation layer: Formula is read/write, and what it gives back is the text.
TEST(HostFormulas, FormulaPutThroughDispatch) {
  Book b;
  Ref<CCell> cell = b.data().Item(0, 1);
  ASSERT_TRUE(put(cell.get(), u"Formula", S(u"=SUM(A1:A3)/2")).ok());
  EXPECT_EQ(invoke(cell.get(), u"Formula").asString(), u"=SUM(A1:A3)/2");
  EXPECT_TRUE(invoke(cell.get(), u"HasFormula").asBool());
  // Cells.SetFormula puts one at an empty place.
  Ref<IDispatch> cells(&b.data());
  ASSERT_TRUE(invoke(cells.get(), u"SetFormula", {I(7), I(2), S(u"=A1+1")}).ok());
  EXPECT_EQ(b.formulaAt(b.data(), 7, 2), "=A1+1");
  EXPECT_EQ(invoke(cells.get(), u"SetFormula", {I(7), I(2), S(u"=A1+")}).scode, E_INVALIDARG);
  EXPECT_EQ(invoke(cells.get(), u"SetFormula", {I(65536), I(0), S(u"=1")}).scode, E_INVALIDARG);
  EXPECT_EQ(invoke(cells.get(), u"SetFormula", {I(0), I(-1), S(u"=1")}).scode, E_INVALIDARG);
  EXPECT_FALSE(b.data().Item(0, 0)->HasFormula());
  // A cell that is not stored in a worksheet takes none.
  auto loose = create(u"Kelda.Cell.NEW");
  Call r = put(loose.get(), u"Formula", S(u"=1"));
  EXPECT_EQ(r.scode, E_INVALIDARG);
}

// Names.Add(Name, RefersTo): the name checked as Excel checks it, the formula compiled with
// references of the reference class, a constant without '=', and a name defined again
// getting the new formula.
TEST(HostNames, AddDefinesAndRedefines) {
  struct Define {
    const char16_t* name;
    const char16_t* refersTo;
    const char* shown;
  };
  const Define cases[] = {
      {u"Area", u"=Data!$A$1:$B$3", "=Data!$A$1:$B$3"},
      {u"_x.y\\z?", u"='My Sheet'!$C$1", "='My Sheet'!$C$1"},
      {u"Both", u"='Data:My Sheet'!$A$1", "='Data:My Sheet'!$A$1"},
      {u"Ten", u"10", "=10"},
      {u"Word", u"say \"hi\"", "=\"say \"\"hi\"\"\""},
      {u"Twice", u"=Rate*2", "=Rate*2"},
      {u"Sum", u"=SUM(Data!$A$1:$A$9)", "=SUM(Data!$A$1:$A$9)"},
      {u"IW1", u"=1", "=1"},  // beyond column IV: a name in .xls
      {u"Titles", u"=Data!$A:$A,Data!$1:$1", "=Data!$A:$A,Data!$1:$1"},
  };
  for (const Define& d : cases) {
    Book b;
    const size_t before = b.ctl->Names()->size();
    const int32_t at = b.ctl->Names()->define(d.name, d.refersTo);
    EXPECT_EQ(size_t(at), before) << toUtf8(d.name);
    const CName& n = *b.ctl->Names()->at(size_t(at));
    EXPECT_EQ(n.Name(), d.name);
    EXPECT_EQ(toUtf8(n.RefersTo()), d.shown) << toUtf8(d.name);
    EXPECT_TRUE(n.Visible());
    ASSERT_TRUE(n.source());
    EXPECT_EQ(n.source()->fileFormat, 8);
  }
  Book b;
  const CName& area = *b.ctl->Names()->at(0);
  EXPECT_EQ(area.source()->tokens.at(0), 0x3A);  // ptgRef3d of the reference class
  EXPECT_EQ(b.ctl->Names()->define(u"RATE", u"=Data!$B$1", false), 0);
  EXPECT_EQ(b.ctl->Names()->size(), 2u);
  EXPECT_EQ(toUtf8(area.RefersTo()), "=Data!$B$1");
  EXPECT_FALSE(area.Visible());
  // A built-in name takes its own spelling.
  const int32_t printArea = b.ctl->Names()->define(u"data!print_area", u"=Data!$A$1:$B$2");
  EXPECT_EQ(b.ctl->Names()->at(size_t(printArea))->Name(), u"Print_Area");
  EXPECT_TRUE(b.ctl->Names()->at(size_t(printArea))->fields().builtIn);
  EXPECT_FALSE(b.ctl->Names()->at(0)->fields().builtIn);
  // Sheet-local names: their sheet, found by the qualified key.
  const CName& tax = *b.ctl->Names()->at(1);
  EXPECT_EQ(tax.Sheet(), u"My Sheet");
  EXPECT_EQ(b.ctl->Names()->Item(S(u"'my sheet'!tax")), &tax);
  EXPECT_EQ(b.ctl->Names()->Item(S(u"rate")), &area);
}

TEST(HostNames, RefusedNamesAndFormulas) {
  struct Refused {
    const char16_t* name;
    const char16_t* refersTo;
    const char* said;
  };
  const Refused cases[] = {
      {u"", u"=1", "at least one character"},
      {u"1st", u"=1", "starts with a letter"},
      {u"a b", u"=1", "only letters, digits"},
      {u"A1", u"=1", "is a cell reference"},
      {u"iv65536", u"=1", "is a cell reference"},
      {u"R1C1", u"=1", "R1C1 style"},
      {u"r", u"=1", "R1C1 style"},
      {u"C12", u"=1", "is a cell reference"},
      {u"RC", u"=1", "R1C1 style"},
      {u"TRUE", u"=1", "values, not names"},
      {u"Nowhere!X", u"=1", "no sheet \"Nowhere\""},
      {u"Ok", u"=$A$1", "at 1, a sheet name before the reference"},
      {u"Ok", u"=SUM(Data!A1", "at 12, expected ',' or ')'"},
  };
  for (const Refused& c : cases) {
    Book b;
    Ref<IDispatch> names(b.ctl->Names());
    Call r = invoke(names.get(), u"Add", {S(c.name), S(c.refersTo)});
    const std::string what = toUtf8(c.name) + " " + toUtf8(c.refersTo);
    EXPECT_EQ(r.hr, DISP_E_EXCEPTION) << what;
    EXPECT_EQ(r.scode, E_INVALIDARG) << what;
    EXPECT_NE(toUtf8(r.description).find(c.said), std::string::npos)
        << what << ": " << toUtf8(r.description);
    EXPECT_EQ(b.ctl->Names()->size(), 2u) << what;
  }
  std::u16string longest(255, u'n'), tooLong(256, u'n');
  Book b;
  EXPECT_NO_THROW(b.ctl->Names()->define(longest, u"=1"));
  EXPECT_THROW(b.ctl->Names()->define(tooLong, u"=1"), Error);
}

// Through the automation layer: Add(Name, RefersTo) returns the position, the collection's
// Add(Name object) and Remove(name) still work, and a name removed is no longer found by
// formulas.
TEST(HostNames, AddAndRemoveThroughDispatch) {
  Book b;
  Ref<IDispatch> names(b.ctl->Names());
  EXPECT_EQ(invoke(names.get(), u"Add", {S(u"Top"), S(u"=Data!$A$1")}).asInt(), 2);
  EXPECT_EQ(invoke(names.get(), u"Add", {S(u"Hidden"), S(u"=1"), B(false)}).asInt(), 3);
  EXPECT_FALSE(b.ctl->Names()->at(3)->Visible());
  Ref<CName> made = make<CName>();
  EXPECT_EQ(invoke(names.get(), u"Add", {O(made.get()), S(u"Free")}).asInt(), 4);
  EXPECT_EQ(b.ctl->Names()->at(4)->Name(), u"Free");
  ASSERT_TRUE(invoke(names.get(), u"Remove", {S(u"TOP")}).ok());
  EXPECT_FALSE(b.ctl->Names()->Item(S(u"Top")));
  EXPECT_THROW(b.data().setFormula(4, 0, u"=Top"), Error);
  b.data().setFormula(4, 0, u"=Hidden+Rate");
  EXPECT_EQ(b.formulaAt(b.data(), 4, 0), "=Hidden+Rate");
}

}  // namespace
}  // namespace kelda::test
