// Fonts and the font table through IDispatch.
#include <functional>

#include "kelda/format/font.h"
#include "kelda/platform/automation/object.h"
#include "tests/format/format_book.h"

namespace kelda::test {
namespace {

TEST(Fonts, NewFontAnswersEveryMemberWithItsDefault) {
  Book b;
  auto font = create(u"Kelda.XFont.NEW");
  // Rows run in order as in the cell format table: the ColorIndex row leaves 12, and the Color row
  // then expects the colour of that index.
  expectMembers(font.get(), {
                                {u"Name", 0, S(u"宋体"), S(u"Arial")},
                                {u"Key", 1, S(u""), S(u"k")},
                                {u"Size", 2, I(12), I(10)},
                                {u"Style", 3, I(0), I(3)},
                                {u"ColorIndex", 4, I(0x7FFF), I(12)},
                                {u"Color", 5, I(0xFF0000), I(0xFFFFFF)},  // ColorIndex 12 is blue
                                {u"Underline", 6, Variant::fromUInt8(0), Variant::fromUInt8(0x22)},
                                {u"SubSuperScript", 7, I(0), I(2)},
                                {u"CharSet", 8, Variant::fromUInt8(1), Variant::fromUInt8(134)},
                                {u"Size2", 9, I(0), I(42)},
                            });
  // Byte-wide members keep the low 8 bits of what they are given.
  put(font.get(), u"CharSet", I(0x1FF));
  EXPECT_EQ(invoke(font.get(), u"CharSet").asInt(), 0xFF);
}

// Size2 counts quarter points, so 42 gives 10.5. It overrides Size only when positive: both 0 and
// -4 fall back to the 12 points of Size.
TEST(Fonts, PointSizeIsSize2QuarterPointsWhenSet) {
  Ref<CXFont> font = make<CXFont>();
  EXPECT_EQ(font->pointSize(), 12.0);
  font->SetSize2(42);
  EXPECT_EQ(font->pointSize(), 10.5);
  font->SetSize2(-4);
  EXPECT_EQ(font->pointSize(), 12.0);
}

TEST(Fonts, TableMembersAndDefaults) {
  Book b;
  auto fonts = b.table(u"XFonts");
  expectCollectionIds(fonts.get());
  EXPECT_EQ(idOf(b.ctl.get(), u"XFonts"), 18);
  ASSERT_EQ(b.count(u"XFonts"), 7);
  for (int32_t i = 0; i < 7; ++i) {
    auto font = invoke(fonts.get(), u"Item", {I(i)}).object();
    // The default fonts are alike but for the last, at position 6, which has size 9.
    EXPECT_EQ(invoke(font.get(), u"Size").asInt(), i == 6 ? 9 : 12) << i;
    EXPECT_EQ(invoke(font.get(), u"CharSet").asInt(), 134) << i;
    EXPECT_EQ(invoke(font.get(), u"Name").asString(), u"宋体") << i;
    EXPECT_EQ(invoke(font.get(), u"ColorIndex").asInt(), 0x7FFF) << i;
  }
}

// A font equal to the stored one except for one change, and whether Add finds it.
struct FontChange {
  const char* what;
  std::function<void(IDispatch*)> change;
  bool equal;
};

TEST(Fonts, AddFindsEqualFontsByEveryField) {
  // Fields are compared, not the size they lead to: Size2 48 means 12 points, the same as the
  // default Size, yet the fonts differ. Putting the same name again changes nothing, while a name
  // in another letter case makes a new font.
  const FontChange cases[] = {
      {"nothing", [](IDispatch*) {}, true},
      {"Name same", [](IDispatch* f) { put(f, u"Name", S(u"Arial")); }, true},
      {"Name case", [](IDispatch* f) { put(f, u"Name", S(u"arial")); }, false},
      {"Size", [](IDispatch* f) { put(f, u"Size", I(11)); }, false},
      {"Size2", [](IDispatch* f) { put(f, u"Size2", I(48)); }, false},
      {"Style", [](IDispatch* f) { put(f, u"Style", I(1)); }, false},
      {"ColorIndex", [](IDispatch* f) { put(f, u"ColorIndex", I(10)); }, false},
      {"Underline", [](IDispatch* f) { put(f, u"Underline", I(1)); }, false},
      {"SubSuperScript", [](IDispatch* f) { put(f, u"SubSuperScript", I(1)); }, false},
      {"CharSet", [](IDispatch* f) { put(f, u"CharSet", I(134)); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new book without default fonts for each case, so the stored font is at 0 and an appended
    // one must be at 1.
    Book b(false);
    auto fonts = b.table(u"XFonts");
    auto stored = create(u"Kelda.XFont.NEW");
    put(stored.get(), u"Name", S(u"Arial"));
    ASSERT_EQ(invoke(fonts.get(), u"Add", {O(stored.get())}).asInt(), 0);
    auto other = create(u"Kelda.XFont.NEW");
    put(other.get(), u"Name", S(u"Arial"));
    c.change(other.get());
    EXPECT_EQ(invoke(fonts.get(), u"Add", {O(other.get())}).asInt(), c.equal ? 0 : 1);
    EXPECT_EQ(b.count(u"XFonts"), c.equal ? 1 : 2);
  }
}

TEST(Fonts, AddStoresTheKeyIntoTheArgumentAndCompares) {
  Book b;
  auto fonts = b.table(u"XFonts");
  auto font = create(u"Kelda.XFont.NEW");
  // Size 12 and character set 134, with the default name, match the default font at position 0 in
  // all but the key.
  put(font.get(), u"Size", I(12));
  put(font.get(), u"CharSet", I(134));
  put(font.get(), u"Key", S(u"old"));
  // A left-out key empties the argument's key: equal to font 0.
  EXPECT_EQ(invoke(fonts.get(), u"Add", {O(font.get())}).asInt(), 0);
  EXPECT_EQ(invoke(font.get(), u"Key").asString(), u"");
  // A different key appends; the same key again finds it.
  EXPECT_EQ(invoke(fonts.get(), u"Add", {O(font.get()), S(u"k")}).asInt(), 7);
  EXPECT_EQ(invoke(font.get(), u"Key").asString(), u"k");
  EXPECT_EQ(invoke(fonts.get(), u"Add", {O(font.get()), S(u"k")}).asInt(), 7);
  // A key of another type leaves the argument's key as it is.
  EXPECT_EQ(invoke(fonts.get(), u"Add", {O(font.get()), I(5)}).asInt(), 7);
  EXPECT_EQ(invoke(font.get(), u"Key").asString(), u"k");
  // Item also accepts a key in place of a position.
  EXPECT_EQ(invoke(invoke(fonts.get(), u"Item", {S(u"k")}).object().get(), u"Key").asString(),
            u"k");
  // Not a font: -1, nothing added.
  auto format = create(u"Kelda.CellFormat.NEW");
  EXPECT_EQ(invoke(fonts.get(), u"Add", {O(format.get())}).asInt(), -1);
  EXPECT_EQ(invoke(fonts.get(), u"Add", {I(1)}).asInt(), -1);
  // Seven defaults and the font with key k. The repeated and the rejected calls added nothing.
  EXPECT_EQ(b.count(u"XFonts"), 8);
}

TEST(Fonts, StoredFontsAreViewsAndAddedFontsCopies) {
  Book b;
  auto fonts = b.table(u"XFonts");
  auto font = create(u"Kelda.XFont.NEW");
  put(font.get(), u"Size", I(30));
  int32_t at = invoke(fonts.get(), u"Add", {O(font.get())}).asInt();
  // Changes the argument after it was added; the stored font must stay at 30 because Add made a
  // copy.
  put(font.get(), u"Size", I(31));
  auto stored = invoke(fonts.get(), u"Item", {I(at)}).object();
  EXPECT_EQ(invoke(stored.get(), u"Size").asInt(), 30);
  // What Item returns is the stored font itself, so this write is seen by the next Item call.
  put(stored.get(), u"Size", I(32));
  EXPECT_EQ(invoke(invoke(fonts.get(), u"Item", {I(at)}).object().get(), u"Size").asInt(), 32);
  // A removed font lives on, detached, while the host holds it.
  invoke(fonts.get(), u"Remove", {I(at)});
  // The removed font still answers through the reference held here, with the last value written to
  // it.
  EXPECT_EQ(invoke(stored.get(), u"Size").asInt(), 32);
  EXPECT_EQ(b.count(u"XFonts"), 7);
}

}  // namespace
}  // namespace kelda::test
