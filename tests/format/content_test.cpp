// InitContent and ResetContent on the formatting tables.
#include "tests/format/format_book.h"

namespace kelda::test {
namespace {

struct Counts {
  int32_t fonts, numberFormats, styles, cellFormats, worksheets;
  // Compares the five counts at once, so one expectation covers the whole state.
  bool operator==(const Counts&) const = default;
};

Counts countsOf(Book& b) {
  // The values fill the struct by position, so their order must follow the declaration of Counts.
  return {b.count(u"XFonts"), b.count(u"NumberFormats"), b.count(u"Styles"),
          b.count(u"CellFormats"), b.count(u"Worksheets")};
}

TEST(Content, InitContentAppendsTheDefaultTables) {
  Book b(false);
  EXPECT_EQ(countsOf(b), (Counts{0, 0, 0, 0, 0}));
  invoke(b.ctl.get(), u"InitContent");
  EXPECT_EQ(countsOf(b), (Counts{7, 176, 10, 21, 0}));
  // A second call appends again; the number formats are reset, not appended.
  auto formats = b.table(u"NumberFormats");
  invoke(formats.get(), u"Add", {S(u"0.000")});
  invoke(b.ctl.get(), u"InitContent");
  // Fonts, styles and cell formats double, 7 to 14, 10 to 20 and 21 to 42. The number formats
  // return to 176, which drops the 177th added above.
  EXPECT_EQ(countsOf(b), (Counts{14, 176, 20, 42, 0}));
  EXPECT_EQ(invoke(formats.get(), u"Item", {I(176)}).asString(), u"");
  // Position 13 is the last font of the second set, 7 + 6, and has size 9 as the font at position
  // 6 does.
  auto font = invoke(b.table(u"XFonts").get(), u"Item", {I(13)}).object();
  EXPECT_EQ(invoke(font.get(), u"Size").asInt(), 9);
}

TEST(Content, InitContentReloadsThePaletteAndResetContentKeepsIt) {
  Book b;
  b.setColor(3, 0x123456);
  invoke(b.ctl.get(), u"ResetContent");
  // ResetContent empties the tables but leaves the changed colour; InitContent below brings back
  // the default.
  EXPECT_EQ(b.color(3), 0x123456);
  EXPECT_EQ(countsOf(b), (Counts{0, 0, 0, 0, 0}));
  invoke(b.ctl.get(), u"InitContent");
  EXPECT_EQ(b.color(3), 0x00FF00);
}

TEST(Content, TablesAreReadOnlyAndTheSameObjects) {
  Book b;
  for (std::u16string_view name : {u"XFonts", u"NumberFormats", u"Styles", u"CellFormats"}) {
    SCOPED_TRACE(narrow(name));
    EXPECT_EQ(put(b.ctl.get(), name, I(0)).scode, CTL_E_SETNOTSUPPORTED);
    // Two separate requests return the same pointer, so a host may compare tables by identity.
    EXPECT_EQ(b.table(name).get(), b.table(name).get());
  }
  // A host holding a table keeps the control alive.
  auto fonts = b.table(u"XFonts");
  // Drops the fixture's own reference to the control. The table must hold one, as the count of 7
  // read through it shows.
  b.ctl = nullptr;
  EXPECT_EQ(invoke(fonts.get(), u"Count").asInt(), 7);
}

TEST(Content, CreatableClassesAnswerTheSafetyQuestion) {
  for (std::u16string_view progId :
       {u"Kelda.XFont.NEW", u"Kelda.CellFormat.NEW", u"Kelda.Style.NEW"}) {
    SCOPED_TRACE(narrow(progId));
    auto object = create(progId);
    ASSERT_TRUE(object);
    IObjectSafety* safety = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&safety)), S_OK);
    uint32_t supported = 0, enabled = 0;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    // The supported mask has both bit 1 and bit 2 set, but a new object starts with bit 1 alone
    // enabled.
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 1u);
    safety->Release();
  }
}

}  // namespace
}  // namespace kelda::test
