// Every property of the layout objects: its DISPID, its default, and that it
// stores what it is given in its own field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/layout/layout_objects.h"

namespace kelda::test {
namespace {

// Decides which value distinctValue writes and whether expectValue compares text or numbers.
enum Kind { kNumber, kBool, kText };

// One expected member. Its place in ObjectCase::properties matters too, since distinctValue
// derives the value it writes from that index.
struct Property {
  std::u16string_view name;
  DISPID id;
  Kind kind;
  double byDefault;  // numbers and booleans (1 for true); texts default to empty
};

struct ObjectCase {
  std::u16string_view label;
  // A ProgID, or the path of sub-objects from a new worksheet (or, for
  // "WorkbookWindow", from the control).
  std::vector<std::u16string_view> path;
  // True when path[0] is a ProgID to create directly; false when the object exists only inside a
  // sheet or control and path has to be walked.
  bool creatable;
  std::vector<Property> properties;
};

// Built once on first use and handed out by reference, so the cases can be looped over repeatedly.
// GridlineColor (DISPID 12) is left out of WorksheetWindow because it works through
// GridlineColorIndex and could not keep a value of its own; it has a separate test.
const std::vector<ObjectCase>& cases() {
  static const std::vector<ObjectCase> all = {
      {u"ColumnFormat",
       {u"Kelda.ColumnFormat.NEW"},
       true,
       {{u"Width", 0, kNumber, 0},
        {u"Key", 1, kText, 0},
        {u"FirstCol", 2, kNumber, 0},
        {u"LastCol", 3, kNumber, 0},
        {u"CellFormatIndex", 4, kNumber, 0},
        {u"Hidden", 5, kBool, 0},
        {u"OutlineLevels", 6, kNumber, 0},
        {u"CollapsedOutline", 7, kBool, 0}}},
      {u"RowFormat",
       {u"Kelda.RowFormat.NEW"},
       true,
       {{u"Row", 0, kNumber, 0},
        {u"Key", 1, kText, 0},
        {u"FirstCol", 2, kNumber, 0},
        {u"LastCol", 3, kNumber, 255},
        {u"Height", 4, kNumber, 0},
        {u"CellFormatIndex", 5, kNumber, 0},
        {u"Hidden", 6, kBool, 0},
        {u"OutlineLevels", 7, kNumber, 0},
        {u"CollapsedOutline", 8, kBool, 0}}},
      {u"MergedCell",
       {u"Kelda.MergedCell.NEW"},
       true,
       {{u"Key", 1, kText, 0},
        {u"FirstRow", 2, kNumber, 0},
        {u"FirstCol", 3, kNumber, 0},
        {u"LastRow", 4, kNumber, 0},
        {u"LastCol", 5, kNumber, 0}}},
      {u"HPageBreak",
       {u"Kelda.HPageBreak.NEW"},
       true,
       {{u"Row", 0, kNumber, 0},
        {u"Key", 1, kText, 0},
        {u"FirstCol", 2, kNumber, 0},
        {u"LastCol", 3, kNumber, 255}}},
      {u"VPageBreak",
       {u"Kelda.VPageBreak.NEW"},
       true,
       {{u"Col", 0, kNumber, 0},
        {u"Key", 1, kText, 0},
        {u"FirstRow", 2, kNumber, 0},
        {u"LastRow", 3, kNumber, 65535}}},
      {u"OutlineSettings",
       {u"OutlineSettings"},
       false,
       {{u"AutomaticStyles", 1, kBool, 0},
        {u"SummaryRow", 2, kNumber, 1},
        {u"SummaryColumn", 3, kNumber, 1},
        {u"RowOutlinesWidth", 4, kNumber, 0},
        {u"ColumnOutlinesHeight", 5, kNumber, 0},
        {u"VisibleRowLevels", 6, kNumber, 0},
        {u"VisibleColumnLevels", 7, kNumber, 0}}},
      {u"WorkbookWindow",
       {u"WorkbookWindow"},
       false,
       {{u"Visible", 1, kBool, 1},
        {u"WindowState", 2, kNumber, 3},
        {u"DisplayHorizontalScrollBar", 3, kBool, 1},
        {u"DisplayVerticalScrollBar", 4, kBool, 1},
        {u"DisplayWorkbookTabs", 5, kBool, 1},
        {u"TabRatio", 6, kNumber, 0.6},
        {u"SelectedWorksheet", 7, kNumber, 0},
        {u"Left", 8, kNumber, 0},
        {u"Top", 9, kNumber, 0},
        {u"Width", 10, kNumber, 585},
        {u"Height", 11, kNumber, 427}}},
      {u"WorksheetWindow",
       {u"WorksheetWindow"},
       false,
       {{u"DisplayFormulas", 1, kBool, 0},
        {u"DisplayGridlines", 2, kBool, 1},
        {u"DisplayHeadings", 3, kBool, 1},
        {u"DisplayAutoPageBreak", 4, kBool, 0},
        {u"DisplayZeros", 5, kBool, 1},
        {u"UseAutomaticGridlineColor", 6, kBool, 1},
        {u"DisplayOutline", 7, kBool, 1},
        {u"View", 8, kNumber, 0},
        {u"ScrollRow", 9, kNumber, 0},
        {u"ScrollColumn", 10, kNumber, 0},
        {u"GridlineColorIndex", 11, kNumber, 64},
        {u"NormalViewZoom", 13, kNumber, 100},
        {u"PageBreakPreviewZoom", 14, kNumber, 60}}},
      {u"Pane",
       {u"WorksheetWindow", u"Pane"},
       false,
       {{u"Type", 0, kNumber, 0},
        {u"ActivePaneID", 1, kNumber, 0},
        {u"FrozenRows", 2, kNumber, 0},
        {u"FrozenColumns", 3, kNumber, 0},
        {u"SplitHorizontalY", 4, kNumber, 0},
        {u"SplitVerticalX", 5, kNumber, 0},
        {u"ScrollRow", 6, kNumber, 0},
        {u"ScrollColumn", 7, kNumber, 0}}},
      {u"PageSetup",
       {u"PageSetup"},
       false,
       {{u"PageSize", 0, kNumber, 9},
        {u"PrintOrientation", 1, kNumber, 1},
        {u"PrintResolution", 2, kNumber, 600},
        {u"PrintVResolution", 3, kNumber, 600},
        {u"FirstPageNumber", 4, kNumber, 1},
        {u"ScalingFactor", 5, kNumber, 100},
        {u"FitToPagesWide", 6, kNumber, 1},
        {u"FitToPagesTall", 7, kNumber, 1},
        {u"LeftMargin", 8, kNumber, 53.85816},
        {u"TopMargin", 9, kNumber, 70.866},
        {u"RightMargin", 10, kNumber, 53.85816},
        {u"BottomMargin", 11, kNumber, 70.866},
        {u"HeaderMargin", 12, kNumber, 36.85032},
        {u"FooterMargin", 13, kNumber, 36.85032},
        {u"LeftHeader", 14, kText, 0},
        {u"CenterHeader", 15, kText, 0},
        {u"RightHeader", 16, kText, 0},
        {u"LeftFooter", 17, kText, 0},
        {u"CenterFooter", 18, kText, 0},
        {u"RightFooter", 19, kText, 0},
        {u"PrintZoom", 20, kNumber, 0},
        {u"PrintComments", 21, kNumber, 0},
        {u"PrintErrors", 22, kNumber, 1},
        {u"PrintOrder", 23, kNumber, 0},
        {u"PrintCopies", 24, kNumber, 1},
        {u"PrintGridlines", 25, kBool, 0},
        {u"PrintHeadings", 26, kBool, 0},
        {u"BlackAndWhite", 27, kBool, 0},
        {u"DraftQuality", 28, kBool, 0},
        {u"CenterHorizontally", 29, kBool, 0},
        {u"CenterVertically", 30, kBool, 0},
        {u"AutoPageNumber", 31, kBool, 1},
        {u"PrintNotes", 32, kBool, 0}}},
  };
  return all;
}

// Keeps one char per UTF-16 unit, enough for the ASCII names that label failures.
std::string utf8(std::u16string_view s) {
  return std::string(s.begin(), s.end());
}

// A new object of the case: created by ProgID, or reached from a new sheet.
struct Subject {
  // Declared before object and therefore destroyed after it, so the control and sheet last as long
  // as the sub-object under test. It is built for creatable classes too, which do not use it.
  SheetFixture fixture;
  Ref<IDispatch> object;
  explicit Subject(const ObjectCase& c) {
    // Creatable cases have a single path entry, the ProgID.
    if (c.creatable) {
      object = create(c.path[0]);
      return;
    }
    // The workbook window hangs off the control; the other first steps are members of the
    // worksheet.
    object = c.path[0] == u"WorkbookWindow" ? invoke(fixture.ctl.get(), c.path[0]).object()
                                            : fixture.get(c.path[0]);
    // Follows the rest of the path from the object just found. Only Pane has a second step:
    // WorksheetWindow, then its Pane.
    for (size_t i = 1; i < c.path.size(); ++i) object = invoke(object.get(), c.path[i]).object();
  }
};

// A value for property i that is no property's default and differs from every
// other property's value.
Variant distinctValue(const Property& p, size_t i) {
  switch (p.kind) {
    case kText:
      // The letter comes from the index: Key at index 1 gets "vb", and the six header and footer
      // texts of PageSetup at 14 to 19 get "vo" to "vt".
      return S(u"v" + std::u16string(1, char16_t(u'a' + i)));
    case kBool:
      // With only two values to choose from, the opposite of the default is the one that proves
      // the write took effect.
      return B(p.byDefault == 0);
    case kNumber:
      break;
  }
  // Gives 11, 15, 19 and so on. The highest index of a number in the tables is 24 (PrintCopies),
  // which gives 107, so the values also fit fields one byte wide and come back unchanged.
  return D(11.0 + 4.0 * double(i));
}

// Converts both sides before comparing, so a number matches by value whichever variant type
// carries it. The ASSERT leaves only this helper; the caller's loop goes on with the next
// property.
void expectValue(const Call& r, const Property& p, const Variant& expected) {
  ASSERT_TRUE(r.ok()) << utf8(p.name);
  if (p.kind == kText)
    EXPECT_EQ(r.asString(), automation::toString(expected.get())) << utf8(p.name);
  else
    EXPECT_EQ(r.asDouble(), automation::toDouble(expected.get())) << utf8(p.name);
}

// Reads a fresh object only, before anything is written, so what comes back are the defaults.
TEST(LayoutMembers, AnswerByNameAndDispidWithTheirDefaults) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(utf8(c.label));
    Subject s(c);
    // Ends the whole test when an object cannot be reached, since the calls below would go through
    // a null pointer.
    ASSERT_TRUE(s.object);
    for (const auto& p : c.properties) {
      EXPECT_EQ(idOf(s.object.get(), p.name), p.id) << utf8(p.name);
      // Builds the expected variant from byDefault, which texts ignore: they start out empty.
      Variant expected = p.kind == kText   ? S(u"")
                         : p.kind == kBool ? B(p.byDefault != 0)
                                           : D(p.byDefault);
      expectValue(invoke(s.object.get(), p.name), p, expected);
      // The second read goes by the DISPID from the table, so a getter bound to the wrong number
      // shows even when the name works.
      expectValue(invokeId(s.object.get(), p.id, DISPATCH_PROPERTYGET), p, expected);
    }
  }
}

// Writes by DISPID and reads by name, with different numbers and texts for the properties of one
// object.
TEST(LayoutMembers, EachPropertyStoresIntoItsOwnField) {
  for (const auto& c : cases()) {
    SCOPED_TRACE(utf8(c.label));
    Subject s(c);
    for (size_t i = 0; i < c.properties.size(); ++i) {
      const Property& p = c.properties[i];
      ASSERT_TRUE(invokeId(s.object.get(), p.id, DISPATCH_PROPERTYPUT, {distinctValue(p, i)}).ok())
          << utf8(p.name);
    }
    // A separate loop, run after the last write. If LeftMargin (index 8, value 43) and TopMargin
    // (index 9, value 47) shared a field, LeftMargin would read 47 here; a check straight after
    // each write would miss that.
    for (size_t i = 0; i < c.properties.size(); ++i)
      expectValue(invoke(s.object.get(), c.properties[i].name), c.properties[i],
                  distinctValue(c.properties[i], i));
  }
}

// Assigning a value too large for its field succeeds and keeps the low bits, read back as signed
// or unsigned according to the field.
TEST(LayoutMembers, NarrowFieldsKeepTheirLowBits) {
  // Worked out: 70000 - 65536 = 4464 in 16 bits; -1 is 65535 unsigned; 0x18000 leaves 0x8000,
  // which is -32768 signed; 0x107 leaves 7 and 300 - 256 leaves 44 in a byte. The same name can
  // differ in width by class, as FirstCol does.
  struct Case {
    std::u16string_view progId;
    std::u16string_view name;
    int32_t assigned;
    int32_t stored;
  } narrow[] = {
      {u"Kelda.RowFormat.NEW", u"Row", 70000, 4464},
      {u"Kelda.RowFormat.NEW", u"FirstCol", 70000, 4464},
      {u"Kelda.RowFormat.NEW", u"LastCol", -1, 65535},
      {u"Kelda.RowFormat.NEW", u"CellFormatIndex", 0x18000, -32768},
      {u"Kelda.RowFormat.NEW", u"OutlineLevels", 0x107, 7},
      {u"Kelda.ColumnFormat.NEW", u"CellFormatIndex", 65535, -1},
      {u"Kelda.ColumnFormat.NEW", u"OutlineLevels", 300, 44},
      {u"Kelda.ColumnFormat.NEW", u"FirstCol", 70000, 70000},  // a 32-bit field here
      {u"Kelda.MergedCell.NEW", u"LastRow", 70000, 70000},
  };
  for (const auto& c : narrow) {
    auto object = create(c.progId);
    // The put must report success: an oversized value is no error.
    ASSERT_TRUE(put(object.get(), c.name, I(c.assigned)).ok());
    EXPECT_EQ(invoke(object.get(), c.name).asInt(), c.stored)
        << utf8(c.progId) << " " << utf8(c.name);
  }
}

// 70000 needs more than 16 bits, so a store wider than the field would spill into a neighbour. The
// other fields are read afterwards to show that they did not move.
TEST(LayoutMembers, RowFormatFirstColTouchesNoOtherField) {
  auto row = create(u"Kelda.RowFormat.NEW");
  // Set beforehand to a value other than its default of 0, so that clearing it would be noticed as
  // well.
  put(row.get(), u"Height", D(12.75));
  put(row.get(), u"FirstCol", I(70000));
  EXPECT_EQ(invoke(row.get(), u"FirstCol").asInt(), 4464);
  EXPECT_EQ(invoke(row.get(), u"LastCol").asInt(), 255);
  EXPECT_EQ(invoke(row.get(), u"Height").asDouble(), 12.75);
  EXPECT_EQ(invoke(row.get(), u"Row").asInt(), 0);
}

TEST(LayoutMembers, EnumerationsAreCarriedAsBytes) {
  SheetFixture f;
  auto pane = invoke(f.get(u"WorksheetWindow").get(), u"Pane").object();
  // 0x201 has the low byte 1, the only part that is kept.
  put(pane.get(), u"Type", I(0x201));
  Call r = invoke(pane.get(), u"Type");
  // The variant type is checked beside the value, because callers see the field as an unsigned
  // byte and not as a 32-bit integer.
  EXPECT_EQ(r.result.type(), VT_UI1);
  EXPECT_EQ(r.asInt(), 1);
  // Values outside the enumeration are stored as given.
  auto setup = f.get(u"PageSetup");
  put(setup.get(), u"PrintErrors", I(9));
  EXPECT_EQ(invoke(setup.get(), u"PrintErrors").asInt(), 9);
  // The low byte of 4096 (0x1000) is 0, so a byte-wide field would read back 0.
  put(setup.get(), u"PageSize", I(4096));  // a 32-bit field, not an unsigned byte
  EXPECT_EQ(invoke(setup.get(), u"PageSize").asInt(), 4096);
}

// Each field is written under one pane type and read after the type has changed again. Type is a
// plain value here: setting it resets neither the split nor the frozen rows.
TEST(LayoutMembers, SettingThePaneTypeKeepsTheOtherKindsFields) {
  SheetFixture f;
  auto pane = invoke(f.get(u"WorksheetWindow").get(), u"Pane").object();
  put(pane.get(), u"Type", I(2));
  put(pane.get(), u"SplitVerticalX", I(75));
  put(pane.get(), u"Type", I(1));
  put(pane.get(), u"FrozenRows", I(2));
  put(pane.get(), u"Type", I(0));
  EXPECT_EQ(invoke(pane.get(), u"SplitVerticalX").asInt(), 75);
  EXPECT_EQ(invoke(pane.get(), u"FrozenRows").asInt(), 2);
}

// The window stores an index, not a colour. Writing GridlineColor looks for a palette slot with
// that colour, and reading it turns the stored index back into a colour.
TEST(LayoutMembers, GridlineColorConvertsThroughThePaletteWithoutChangingIt) {
  SheetFixture f;
  auto window = f.get(u"WorksheetWindow");
  EXPECT_EQ(idOf(window.get(), u"GridlineColor"), 12);
  EXPECT_EQ(invoke(window.get(), u"GridlineColor").asInt(), 0xC0C0C0);  // index 64
  // Each row gives the colour written, the index it should lead to and the colour then read. The
  // last differs from the first when the palette lacks the colour: 0x123456 falls back to index 8
  // and reads as 0.
  struct {
    int32_t rgb;
    int32_t index;
    int32_t readBack;
  } cases[] = {
      {0x0000FF, 10, 0x0000FF},
      {0x123456, 8, 0x000000},  // in no slot: index 8, black in the default palette
      {0xFFFFFF, 9, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(put(window.get(), u"GridlineColor", I(c.rgb)).ok());
    // Checking the index as well as the colour shows which slot was chosen, not merely that the
    // colour came back.
    EXPECT_EQ(invoke(window.get(), u"GridlineColorIndex").asInt(), c.index) << c.rgb;
    EXPECT_EQ(invoke(window.get(), u"GridlineColor").asInt(), c.readBack) << c.rgb;
  }
  // The colour was not added to the palette.
  for (int32_t slot = 0; slot < 56; ++slot) {
    // Goes through the 56 palette slots, numbered from 0, after the unknown colour was assigned
    // above.
    Call colour = invoke(f.ctl.get(), u"Colors", {I(slot)});
    ASSERT_TRUE(colour.ok());
    EXPECT_NE(colour.asInt(), 0x123456) << slot;
  }
  // Index 99 is accepted and reads as the same grey as the default index 64.
  put(window.get(), u"GridlineColorIndex", I(99));
  EXPECT_EQ(invoke(window.get(), u"GridlineColor").asInt(), 0xC0C0C0);
}

// These two methods can be looked up and called, but the type information does not list them.
TEST(LayoutMembers, WorksheetWindowAnswersSheetMethodsByNameOnly) {
  SheetFixture f;
  auto window = f.get(u"WorksheetWindow");
  EXPECT_EQ(idOf(window.get(), u"SetSheetProtect"), 31);
  EXPECT_EQ(idOf(window.get(), u"AddImage"), 32);
  EXPECT_EQ(invoke(window.get(), u"SetSheetProtect", {B(true), S(u"pw")}).asInt(), 0);
  // The path names no image, and the call still answers 0 instead of raising an error.
  EXPECT_EQ(invoke(window.get(), u"AddImage", {S(u"/no/such.png"), I(1), I(2), I(3), I(4)}).asInt(),
            0);
  auto names = declaredNames(window.get());
  // Guards the two checks below: declaredNames returns an empty set when there is no type
  // information, and they would then pass without proving anything.
  EXPECT_TRUE(names.count(u"Pane"));
  EXPECT_FALSE(names.count(u"SetSheetProtect"));
  EXPECT_FALSE(names.count(u"AddImage"));
  EXPECT_EQ(put(window.get(), u"Pane", I(0)).scode, CTL_E_SETNOTSUPPORTED);
}

}  // namespace
}  // namespace kelda::test
