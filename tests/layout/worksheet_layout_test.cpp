// The layout objects as parts of their worksheet and workbook: reached by
// DISPID, embedded rather than copied, carried by a worksheet copy, and the
// workbook window left alone by ResetContent.
#include <gtest/gtest.h>

#include "tests/layout/layout_objects.h"

namespace kelda::test {
namespace {

// A worksheet member that hands out an object, with the DISPID it must have.
struct SubObject {
  std::u16string_view name;
  DISPID id;
};
// The numbers are part of what callers bind to, so they are spelled out, including the step from
// 16 to 18.
const SubObject kSheetParts[] = {
    {u"OutlineSettings", 11}, {u"HPageBreaks", 12}, {u"VPageBreaks", 13},     {u"PageSetup", 14},
    {u"ColumnFormats", 15},   {u"RowFormats", 16},  {u"WorksheetWindow", 18}, {u"MergedCells", 19},
};

// Narrows unit by unit, which suits the ASCII member names. The unnamed namespace keeps it apart
// from functions of the same name in other test files.
std::string utf8(std::u16string_view s) {
  return std::string(s.begin(), s.end());
}

// Reaches each part by name and by DISPID and expects one and the same object, which cannot be
// replaced by assignment.
TEST(WorksheetLayout, SubObjectsAreTheSheetsOwnAndReadOnly) {
  SheetFixture f;
  for (const auto& part : kSheetParts) {
    EXPECT_EQ(idOf(f.sheet.get(), part.name), part.id) << utf8(part.name);
    auto byName = f.get(part.name);
    auto byId = invokeId(f.sheet.get(), part.id, DISPATCH_PROPERTYGET).object();
    ASSERT_TRUE(byName) << utf8(part.name);
    // Compares addresses, not contents: a part that was copied or created per call would differ.
    // Both references are held at this point, so one address cannot have been reused for the
    // other.
    EXPECT_EQ(byName.get(), byId.get()) << utf8(part.name);
    EXPECT_EQ(put(f.sheet.get(), part.name, I(0)).scode, CTL_E_SETNOTSUPPORTED) << utf8(part.name);
  }
  auto window = f.get(u"WorksheetWindow");
  // Pane sits one level deeper, in the window, and follows the same rule under DISPID 15.
  EXPECT_EQ(invoke(window.get(), u"Pane").object().get(),
            invokeId(window.get(), 15, DISPATCH_PROPERTYGET).object().get());
}

// Writes through one set of references and reads through another that starts again from the
// Worksheets collection, so a value kept only in a temporary object would be missed.
TEST(WorksheetLayout, ChangesThroughASubObjectReachTheSheet) {
  SheetFixture f;
  put(invoke(f.get(u"WorksheetWindow").get(), u"Pane").object().get(), u"FrozenRows", I(2));
  put(f.get(u"PageSetup").get(), u"CenterHeader", S(u"T"));
  auto again = invoke(f.sheets.get(), u"Item", {I(0)}).object();
  auto window = invoke(again.get(), u"WorksheetWindow").object();
  EXPECT_EQ(invoke(invoke(window.get(), u"Pane").object().get(), u"FrozenRows").asInt(), 2);
  EXPECT_EQ(invoke(invoke(again.get(), u"PageSetup").object().get(), u"CenterHeader").asString(),
            u"T");
}

// Sub-objects live inside their sheet, so a reference to one has to hold the sheet as well.
TEST(WorksheetLayout, AHeldSubObjectKeepsItsSheetAlive) {
  Ref<IDispatch> pane, cols;
  {
    // Made outside a control, so no collection keeps this sheet alive. When the block ends, pane
    // and cols are the only references left; pane is two levels down, and the window between is
    // released too.
    auto sheet = create(u"Kelda.Worksheet");
    pane = invoke(invoke(sheet.get(), u"WorksheetWindow").object().get(), u"Pane").object();
    cols = invoke(sheet.get(), u"ColumnFormats").object();
  }
  EXPECT_TRUE(put(pane.get(), u"Type", I(1)).ok());
  EXPECT_EQ(invoke(pane.get(), u"Type").asInt(), 1);
  // Add returns 0, the first position, so the collection still works once the sheet variable is
  // gone.
  EXPECT_EQ(invoke(cols.get(), u"Add", {O(create(u"Kelda.ColumnFormat.NEW").get())}).asInt(), 0);
}

// Gives a separate sheet a recognisable value in each layout part, adds it to the workbook and
// looks for those values in the stored copy.
TEST(WorksheetLayout, WorksheetsAddCopiesEveryLayoutObject) {
  SheetFixture f;
  auto host = create(u"Kelda.Worksheet");
  // Creates an element, sets one field and adds it to the named collection of the host's sheet.
  auto addTo = [&](std::u16string_view coll, std::u16string_view progId, std::u16string_view field,
                   int32_t value) {
    auto e = create(progId);
    put(e.get(), field, I(value));
    invoke(invoke(host.get(), coll).object().get(), u"Add", {O(e.get()), S(u"k")});
  };
  addTo(u"ColumnFormats", u"Kelda.ColumnFormat.NEW", u"LastCol", 3);
  addTo(u"RowFormats", u"Kelda.RowFormat.NEW", u"Row", 4);
  // The second row format lets the checks below cover the number of elements and their order, not
  // just the first one.
  addTo(u"RowFormats", u"Kelda.RowFormat.NEW", u"Row", 5);
  addTo(u"MergedCells", u"Kelda.MergedCell.NEW", u"LastRow", 6);
  addTo(u"HPageBreaks", u"Kelda.HPageBreak.NEW", u"Row", 7);
  addTo(u"VPageBreaks", u"Kelda.VPageBreak.NEW", u"Col", 8);
  put(invoke(host.get(), u"OutlineSettings").object().get(), u"VisibleRowLevels", I(3));
  put(invoke(host.get(), u"PageSetup").object().get(), u"PrintCopies", I(4));
  auto window = invoke(host.get(), u"WorksheetWindow").object();
  put(window.get(), u"NormalViewZoom", I(75));
  put(invoke(window.get(), u"Pane").object().get(), u"SplitVerticalX", I(9));

  // The fixture already has a sheet, so the copy is fetched by the position Add returns.
  int32_t at = invoke(f.sheets.get(), u"Add", {O(host.get())}).asInt();
  auto copy = invoke(f.sheets.get(), u"Item", {I(at)}).object();
  ASSERT_TRUE(copy);
  auto part = [&](std::u16string_view name) { return invoke(copy.get(), name).object(); };
  // Returns -1 when the element is missing; none of the expected values is -1, so this shows as an
  // ordinary failure instead of a call through null.
  auto itemField = [&](std::u16string_view coll, int32_t pos, std::u16string_view field) {
    auto e = invoke(part(coll).get(), u"Item", {I(pos)}).object();
    return e ? invoke(e.get(), field).asInt() : -1;
  };
  EXPECT_EQ(itemField(u"ColumnFormats", 0, u"LastCol"), 3);
  EXPECT_EQ(invoke(part(u"RowFormats").get(), u"Count").asInt(), 2);
  EXPECT_EQ(itemField(u"RowFormats", 1, u"Row"), 5);
  EXPECT_EQ(itemField(u"MergedCells", 0, u"LastRow"), 6);
  EXPECT_EQ(itemField(u"HPageBreaks", 0, u"Row"), 7);
  EXPECT_EQ(itemField(u"VPageBreaks", 0, u"Col"), 8);
  EXPECT_EQ(invoke(part(u"OutlineSettings").get(), u"VisibleRowLevels").asInt(), 3);
  EXPECT_EQ(invoke(part(u"PageSetup").get(), u"PrintCopies").asInt(), 4);
  // Window and pane are nested, so the copy has to go down two levels to carry SplitVerticalX.
  auto copiedWindow = part(u"WorksheetWindow");
  EXPECT_EQ(invoke(copiedWindow.get(), u"NormalViewZoom").asInt(), 75);
  EXPECT_EQ(invoke(invoke(copiedWindow.get(), u"Pane").object().get(), u"SplitVerticalX").asInt(),
            9);

  // The copy's elements are its own: changing them leaves the host's sheet alone.
  auto copiedRow = invoke(part(u"RowFormats").get(), u"Item", {I(0)}).object();
  ASSERT_TRUE(copiedRow);
  // 40 goes into the copy while the host's row must still read 4; a copy that shared its elements
  // would show 40 in both.
  put(copiedRow.get(), u"Row", I(40));
  auto hostRow = invoke(invoke(host.get(), u"RowFormats").object().get(), u"Item", {I(0)}).object();
  EXPECT_EQ(invoke(hostRow.get(), u"Row").asInt(), 4);
}

// The window is part of the control, not of the content, so ResetContent neither replaces it nor
// restores its defaults.
TEST(WorksheetLayout, WorkbookWindowBelongsToTheControlAndSurvivesReset) {
  auto ctl = create(u"Kelda.KeldaCtrl.2");
  EXPECT_EQ(idOf(ctl.get(), u"WorkbookWindow"), 16);
  auto window = invoke(ctl.get(), u"WorkbookWindow").object();
  ASSERT_TRUE(window);
  EXPECT_EQ(window.get(), invokeId(ctl.get(), 16, DISPATCH_PROPERTYGET).object().get());
  EXPECT_EQ(put(ctl.get(), u"WorkbookWindow", I(0)).scode, CTL_E_SETNOTSUPPORTED);
  // Both values differ from the defaults (0.6 and 0), so a reset would be visible.
  put(window.get(), u"TabRatio", D(0.25));
  put(window.get(), u"SelectedWorksheet", I(2));
  invoke(ctl.get(), u"ResetContent");
  // Reads through the reference taken before the reset.
  EXPECT_EQ(invoke(window.get(), u"TabRatio").asDouble(), 0.25);
  EXPECT_EQ(invoke(window.get(), u"SelectedWorksheet").asInt(), 2);
  // Each control has its own window.
  auto other = create(u"Kelda.KeldaCtrl.2");
  // The first control still holds 0.25, so 0.6 here rules out a window shared between controls.
  EXPECT_EQ(invoke(invoke(other.get(), u"WorkbookWindow").object().get(), u"TabRatio").asDouble(),
            0.6);
}

// Checks that the element classes offer IObjectSafety and which options they report for IDispatch.
TEST(WorksheetLayout, ElementClassesAnswerTheSafetyQuestion) {
  for (auto progId : {u"Kelda.ColumnFormat.NEW", u"Kelda.RowFormat.NEW", u"Kelda.MergedCell.NEW",
                      u"Kelda.HPageBreak.NEW", u"Kelda.VPageBreak.NEW"}) {
    auto object = create(progId);
    IObjectSafety* safety = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&safety)), S_OK)
        << utf8(progId);
    // Start at 0, which neither expectation accepts, so a call that returns S_OK without filling
    // them in still fails.
    uint32_t supported = 0, enabled = 0;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    // Both low option bits are supported, but only the lowest is enabled on a new object.
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 1u);
    // QueryInterface handed out a counted reference in a raw pointer, so it is given back by hand.
    safety->Release();
  }
  // The collections do not.
  SheetFixture f;
  void* p = nullptr;
  EXPECT_NE(f.get(u"MergedCells")->QueryInterface(IID_IObjectSafety, &p), S_OK);
}

}  // namespace
}  // namespace kelda::test
