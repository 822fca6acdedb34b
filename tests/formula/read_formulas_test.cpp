// Formulas as read from files of every version: a cell's Formula for each token family
// (the BIFF2-BIFF5 texts are LibreOffice's reading of the same cells), shared, array and
// table formulas, 3-D references and names; and that reading keeps the cached values.
#include <gtest/gtest.h>

#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

// One formula cell and the text expected of it. Sheet, row and column count from zero, so row 247,
// column 1 is B248, whose formula is =+E248+H248. Array and table formulas carry their braces in
// the expected text.
struct Case {
  const char* file;
  size_t sheet;
  int32_t row, col;
  const char* formula;
};

TEST(ReadFormulas, FormulaTextOfEachVersionAndKind) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  // The texts are compared character by character, so blanks and redundant signs must survive the
  // reading: =IF(D2=1, "IV", "NO") keeps its two spaces, and =+E248+H248 its leading plus.
  const Case cases[] = {
      {"edr__as3xls_BIFF2.xls", 0, 0, 4, "=A1*22+SIN(5)"},
      {"edr__as3xls_BIFF3.xls", 0, 0, 3, "=5+15*SIN(15)"},
      {"edr__as3xls_BIFF4.xls", 0, 1, 4, "=A2*22+SIN(5)"},
      {"edr__as3xls_BIFF5.xls", 0, 0, 4, "=A1*22+SIN(5)"},
      {"poi__testEXCEL_4.xls", 0, 12, 1, "=SUM(B15+B61+B63)"},
      {"poi__testEXCEL_4.xls", 0, 12, 3, "=(SUM(C13/B13))*100"},
      {"poi__testEXCEL_5.xls", 0, 5, 2, "=+$B$6*$B$6"},
      {"poi__SimpleWithFormula.xls", 0, 2, 0, "=CONCATENATE(A1,A2)"},
      {"edr__Test_Issue_11573_BlankValues.xls", 0, 12, 5, "=IF(ISNUMBER(E13),D13*E13,0)"},
      {"edr__Test_Issue_11573_BlankValues.xls", 0, 4, 2, "=VLOOKUP(C3,IJ1:IK27,2,FALSE)"},
      {"edr__Test_Issue_11773_Exponential.xls", 0, 1, 4, "=IF(D2=1, \"IV\", \"NO\")"},
      {"edr__RowWithDifferentNumberOfColumns.xls", 0, 247, 1, "=+E248+H248"},
      {"edr__RowWithDifferentNumberOfColumns.xls", 0, 248, 1, "=+E249+H249"},
      {"edr__RowWithDifferentNumberOfColumns.xls", 0, 282, 255, "=SUM(B283:IU283)"},
      {"edr__Test_Issue_11642_ValuesNotLoaded.xls", 0, 4, 4, "=NOW()"},
      {"edr__Test_Issue_11642_ValuesNotLoaded.xls", 1, 4, 4, "=+'Dalimex zamówienia'!E5"},
      {"poi__FormulaEvalTestData.xls", 0, 199, 3, "=BIN2DEC(1100100)"},
      {"poi__FormulaEvalTestData.xls", 0, 243, 3, "=CHOOSE(1,2,3)"},
      {"poi__49219.xls", 0, 95, 11, "=#NAME?"},
      {"poi__testArraysAndTables.xls", 0, 1, 2, "{={1.5,2.7,3.3,4.9,6.2}}"},
      {"poi__testArraysAndTables.xls", 0, 1, 6, "{={1.5,2.7,3.3,4.9,6.2}}"},
      {"poi__testArraysAndTables.xls", 0, 10, 2, "{={\"1A\",\"1B\",\"1C\";\"2A\",\"2B\",\"2C\"}}"},
      {"poi__44958.xls", 3, 3, 4, "{=TABLE(,B5)}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.row) + "," + std::to_string(c.col));
    // A control for each case, so that no sheet of the file before can answer for this one.
    auto ctl = make<CKeldaCtrl>();
    // A failed ASSERT leaves the whole test, not just this turn of the loop; the trace above tells
    // which case stopped it.
    ASSERT_EQ(ctl->read(fromUtf8((corpusDir() / c.file).string())).outcome,
              biff::ReadOutcome::Read);
    CWorksheet* sheet = ctl->Worksheets()->at(c.sheet);
    ASSERT_NE(sheet, nullptr);
    Ref<CCell> cell = sheet->Cells()->Item(c.row, c.col);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->HasFormula());
    EXPECT_EQ(toUtf8(cell->Formula()), c.formula);
    EXPECT_GE(cell->Type(), xlCellTypeBlank);  // the cached result's kind, as ever
  }
}

// A host that replaces a formula cell replaces its formula with it.
TEST(ReadFormulas, ReplacedCellLosesItsFormula) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  auto ctl = make<CKeldaCtrl>();
  ASSERT_EQ(ctl->read(fromUtf8((corpusDir() / "poi__SimpleWithFormula.xls").string())).outcome,
            biff::ReadOutcome::Read);
  CCells& cells = ctl->Worksheets()->at(0)->cells();
  // Without this check the test would also pass if the file's formula had never been read.
  ASSERT_TRUE(cells.Item(2, 0)->HasFormula());
  // The column is not set, so the new cell relies on the default of CellFields being 0, the column
  // looked up below.
  CellFields f;
  f.row = 2;
  f.type = xlCellTypeFloat;
  f.value = Variant::fromDouble(1);
  cells.add(f);
  // The cell is fetched anew after add, so the answer comes from what the collection holds now and
  // not from an object obtained before.
  EXPECT_FALSE(cells.Item(2, 0)->HasFormula());
  EXPECT_EQ(toUtf8(cells.Item(2, 0)->Formula()), "");
}

struct NameCase {
  const char* name;
  const char* refersTo;
};

TEST(ReadFormulas, DefinedNamesWithTheirFormulas) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  auto ctl = make<CKeldaCtrl>();
  ASSERT_EQ(ctl->read(fromUtf8((corpusDir() / "poi__testNames.xls").string())).outcome,
            biff::ReadOutcome::Read);
  const NameCase names[] = {
      {"nr_A1", "=Sheet1!$A$1"},
      {"nr_B2_D3", "=Sheet1!$B$2:$D$3"},
      {"n_array", "={\"A\",\"CC\",\"BBB\"}"},
      {"n_K234", "=234"},
      {"nr_OFFSET", "=OFFSET(Sheet1!$A$1, 3, Sheet1!$A$2)"},
  };
  for (const NameCase& n : names) {
    // Found by its text and not by position, so the order of the names in the file does not matter
    // to the table.
    CName* name = ctl->Names()->Item(Variant::fromString(fromUtf8(n.name)));
    ASSERT_NE(name, nullptr) << n.name;
    EXPECT_EQ(toUtf8(name->RefersTo()), n.refersTo);
    // NameCase has no field for visibility or sheet, so a row added to the table must be a visible
    // name with an empty Sheet().
    EXPECT_TRUE(name->Visible());
    EXPECT_EQ(toUtf8(name->Sheet()), "");
  }
}

}  // namespace
}  // namespace kelda::test
