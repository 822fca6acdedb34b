// The worksheet collection and the keyed-collection behaviour it shares.
#include <gtest/gtest.h>

#include "kelda/control/control.h"
#include "tests/support/dispatch.h"

namespace kelda::test {
namespace {

struct Book {
  Ref<IDispatch> ctl = create(u"Kelda.KeldaCtrl.2");
  Ref<IDispatch> sheets = invoke(ctl.get(), u"Worksheets").object();

  // Appends a worksheet named name through Add; returns its position.
  int32_t add(std::u16string_view name) {
    auto sheet = create(u"Kelda.Worksheet");
    put(sheet.get(), u"Name", S(name));
    return invoke(sheets.get(), u"Add", {O(sheet.get())}).asInt();
  }
  std::u16string nameAt(Variant index) {
    auto sheet = invoke(sheets.get(), u"Item", {std::move(index)}).object();
    return sheet ? invoke(sheet.get(), u"Name").asString() : u"<none>";
  }
  int32_t count() { return invoke(sheets.get(), u"Count").asInt(); }
};

TEST(Worksheets, ItemResolvesPositionsNamesAndConversions) {
  Book b;
  EXPECT_EQ(b.nameAt(I(0)), u"<none>");
  b.add(u"a");
  b.add(u"A");
  b.add(u"a");
  b.add(u"2");
  EXPECT_EQ(b.nameAt(S(u"A")), u"A");
  EXPECT_EQ(b.nameAt(S(u"2")), u"2");      // a string looks for the name, not the position
  EXPECT_EQ(b.nameAt(D(1.6)), u"a");       // rounds to position 2
  EXPECT_EQ(b.nameAt(S(u"")), u"<none>");  // the empty string fails the conversion
  EXPECT_EQ(b.nameAt(I(4)), u"<none>");
  EXPECT_EQ(b.nameAt(I(-1)), u"<none>");
  EXPECT_EQ(b.nameAt(S(u"zz")), u"<none>");
  // Remove with a name removes the first match only.
  invoke(b.sheets.get(), u"Remove", {S(u"a")});
  EXPECT_EQ(b.count(), 3);
  EXPECT_EQ(b.nameAt(I(0)), u"A");
  EXPECT_EQ(b.nameAt(I(1)), u"a");
  // By number: the double 2.0 as the integer 2; bad indexes and objects are ignored.
  invoke(b.sheets.get(), u"Remove", {D(2.0)});
  EXPECT_EQ(b.count(), 2);
  invoke(b.sheets.get(), u"Remove", {I(7)});
  invoke(b.sheets.get(), u"Remove", {O(b.ctl.get())});
  EXPECT_EQ(b.count(), 2);
}

TEST(Worksheets, AddAppendsACopyWithoutCellsAndRejectsOtherObjects) {
  Book b;
  auto sheet = create(u"Kelda.Worksheet");
  put(sheet.get(), u"Name", S(u"S"));
  put(sheet.get(), u"Zoom", I(75));
  auto cells = invoke(sheet.get(), u"Cells").object();
  auto cell = create(u"Kelda.Cell.NEW");
  invoke(cells.get(), u"Add", {O(cell.get())});
  EXPECT_EQ(invoke(b.sheets.get(), u"Add", {O(sheet.get())}).asInt(), 0);
  EXPECT_EQ(invoke(b.sheets.get(), u"Add", {O(sheet.get())}).asInt(), 1);  // no search
  EXPECT_EQ(invoke(b.sheets.get(), u"Add", {O(b.ctl.get())}).asInt(), -1);
  EXPECT_EQ(invoke(b.sheets.get(), u"Add", {I(3)}).asInt(), -1);
  auto stored = invoke(b.sheets.get(), u"Item", {S(u"S")}).object();
  EXPECT_NE(stored.get(), sheet.get());
  EXPECT_EQ(invoke(stored.get(), u"Zoom").asInt(), 75);
  auto storedCells = invoke(stored.get(), u"Cells").object();
  EXPECT_FALSE(invoke(storedCells.get(), u"Item", {I(0), I(0)}).object());
  // Later changes to the host's sheet do not reach the copy.
  put(sheet.get(), u"Name", S(u"T"));
  EXPECT_EQ(invoke(stored.get(), u"Name").asString(), u"S");
}

TEST(Worksheets, CountPutResizes) {
  Book b;
  ASSERT_TRUE(put(b.sheets.get(), u"Count", I(3)).ok());
  EXPECT_EQ(b.count(), 3);
  EXPECT_EQ(b.nameAt(I(2)), u"");
  b.add(u"keep");
  put(b.sheets.get(), u"Count", I(1));
  EXPECT_EQ(b.count(), 1);
  Call r = put(b.sheets.get(), u"Count", I(-1));
  EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(r.scode, E_INVALIDARG);
}

TEST(Worksheets, NewWorksheetDefaults) {
  auto sheet = create(u"Kelda.Worksheet");
  EXPECT_EQ(invoke(sheet.get(), u"Name").asString(), u"");
  EXPECT_EQ(invoke(sheet.get(), u"StandardColWidth").asInt(), 8);
  EXPECT_EQ(invoke(sheet.get(), u"StandardRowHeight").asDouble(), 14.25);
  EXPECT_EQ(invoke(sheet.get(), u"Zoom").asInt(), 100);
  for (auto m : {u"UsedFirstRow", u"UsedFirstCol", u"UsedLastRow", u"UsedLastCol"})
    EXPECT_EQ(invoke(sheet.get(), m).asInt(), 0);
  EXPECT_EQ(invoke(sheet.get(), u"SetSheetProtect", {B(true), S(u"pw")}).asInt(), 0);
}

TEST(Worksheets, VisibleThroughAutomation) {
  auto sheet = create(u"Kelda.Worksheet");
  EXPECT_EQ(idOf(sheet.get(), u"Visible"), 33);
  EXPECT_EQ(invoke(sheet.get(), u"Visible").asInt(), -1);
  for (int32_t value : {0, 2, -1}) {
    put(sheet.get(), u"Visible", I(value));
    EXPECT_EQ(invoke(sheet.get(), u"Visible").asInt(), value);
  }
  Call r = put(sheet.get(), u"Visible", I(1));
  EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(r.scode, E_INVALIDARG);
  EXPECT_EQ(invoke(sheet.get(), u"Visible").asInt(), -1);
}

TEST(Worksheets, RemovedSheetLivesOnWhileHeld) {
  Book b;
  b.add(u"gone");
  auto held = invoke(b.sheets.get(), u"Item", {I(0)}).object();
  invoke(b.sheets.get(), u"Clear");
  EXPECT_EQ(b.count(), 0);
  EXPECT_EQ(invoke(held.get(), u"Name").asString(), u"gone");
  put(held.get(), u"Name", S(u"still"));
  EXPECT_EQ(invoke(held.get(), u"Name").asString(), u"still");
}

TEST(Worksheets, HostReferencesKeepTheControlAlive) {
  Ref<IDispatch> sheets;
  {
    Book b;
    b.add(u"x");
    sheets = b.sheets;
  }
  // The control is held through its embedded table.
  EXPECT_EQ(invoke(sheets.get(), u"Count").asInt(), 1);
}

// Enumeration through _NewEnum and IEnumVARIANT.
Ref<IEnumVARIANT> enumOf(IDispatch* collection) {
  Call r = invokeId(collection, DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  IUnknown* u = automation::objectOf(r.result.get());
  void* e = nullptr;
  if (!u || FAILED(u->QueryInterface(IID_IEnumVARIANT, &e))) return nullptr;
  return Ref<IEnumVARIANT>::adopt(static_cast<IEnumVARIANT*>(e));
}

std::u16string nameOf(const VARIANT& v) {
  return invoke(static_cast<IDispatch*>(v.pdispVal), u"Name").asString();
}

TEST(Worksheets, EnumeratorSharesOneCursorAndSkips) {
  Book b;
  b.add(u"p0");
  b.add(u"p1");
  b.add(u"p2");
  auto outer = enumOf(b.sheets.get());
  ASSERT_TRUE(outer);
  VARIANT v[2];
  ULONG got = 0;
  ASSERT_EQ(outer->Next(1, v, &got), S_OK);
  EXPECT_EQ(nameOf(v[0]), u"p0");
  VariantClear(&v[0]);
  // A nested enumeration resets the same cursor.
  auto inner = enumOf(b.sheets.get());
  EXPECT_EQ(inner.get(), outer.get());
  ASSERT_EQ(inner->Next(2, v, &got), S_OK);
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(nameOf(v[1]), u"p1");
  VariantClear(&v[0]);
  VariantClear(&v[1]);
  EXPECT_EQ(outer->Next(2, v, &got), S_FALSE);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(nameOf(v[0]), u"p2");
  EXPECT_EQ(v[1].vt, VT_EMPTY);
  VariantClear(&v[0]);

  EXPECT_EQ(outer->Reset(), S_OK);
  EXPECT_EQ(outer->Skip(1), S_OK);
  ASSERT_EQ(outer->Next(1, v, nullptr), S_OK);
  EXPECT_EQ(nameOf(v[0]), u"p1");
  VariantClear(&v[0]);
  outer->Reset();
  EXPECT_EQ(outer->Skip(5), S_FALSE);
  EXPECT_EQ(outer->Next(1, v, &got), S_FALSE);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(outer->Next(2, v, nullptr), E_INVALIDARG);
  IEnumVARIANT* clone = reinterpret_cast<IEnumVARIANT*>(1);
  EXPECT_EQ(outer->Clone(&clone), E_OUTOFMEMORY);
  EXPECT_EQ(clone, nullptr);
}

TEST(Worksheets, CalcDimensionsFollowsTheCells) {
  auto ctl = make<CKeldaCtrl>();
  CWorksheet& sheet = ctl->Worksheets()->appendNew(u"s");
  sheet.CalcDimensions();
  EXPECT_EQ(sheet.UsedFirstRow(), 65535);
  EXPECT_EQ(sheet.UsedLastRow(), 0);
  EXPECT_EQ(sheet.UsedFirstCol(), 255);
  EXPECT_EQ(sheet.UsedLastCol(), 0);
  sheet.cells().add({15, 5, 3, xlCellTypeBlank, {}});
  sheet.CalcDimensions();
  EXPECT_EQ(sheet.UsedFirstRow(), 5);
  EXPECT_EQ(sheet.UsedLastCol(), 3);
  sheet.cells().Clear();
  sheet.cells().add({15, 2, 7, xlCellTypeBlank, {}});
  sheet.cells().add({15, 9, 1, xlCellTypeBlank, {}});
  sheet.CalcDimensions();
  EXPECT_EQ(sheet.UsedFirstRow(), 2);
  EXPECT_EQ(sheet.UsedLastRow(), 9);
  EXPECT_EQ(sheet.UsedFirstCol(), 1);
  EXPECT_EQ(sheet.UsedLastCol(), 7);
}

}  // namespace
}  // namespace kelda::test
