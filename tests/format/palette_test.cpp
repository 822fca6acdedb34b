// The process palette through the control's Colors and the Color properties.
#include <array>

#include "kelda/control/control.h"
#include "tests/format/format_book.h"

namespace kelda::test {
namespace {

TEST(Palette, ColorsReadsSlotsAndZeroOutsideThem) {
  Book b;
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 0x000000},  {1, 0xFFFFFF}, {2, 0x0000FF}, {4, 0xFF0000}, {14, 0xC0C0C0},
      {55, 0x333333}, {56, 0},       {-1, 0},       {-2, 0},       {1000, 0}};
  for (auto [index, rgb] : cases) EXPECT_EQ(b.color(index), rgb) << index;
  EXPECT_EQ(idOf(b.ctl.get(), u"Colors"), 22);
}

TEST(Palette, ColorsPutStoresSlotsAndMarksTheControlModified) {
  invoke(create(u"Kelda.KeldaCtrl.2").get(), u"InitContent");
  struct Case {
    int32_t index;
    bool modified;
  } cases[] = {{0, true}, {55, true}, {56, true}, {-1, false}, {-2, false}, {-3, false}};
  for (const auto& c : cases) {
    Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
    ASSERT_TRUE(put(ctl.get(), u"Colors", I(0x00ABCD), {I(c.index)}).ok());
    EXPECT_EQ(ctl->modified(), c.modified) << c.index;
    if (c.index >= 0 && c.index < 56) {
      EXPECT_EQ(invoke(ctl.get(), u"Colors", {I(c.index)}).asInt(), 0x00ABCD);
    }
  }
  // A put at 56 stores nothing anywhere.
  Book b;
  b.setColor(56, 0x010203);
  for (int32_t slot = 0; slot < 56; ++slot) EXPECT_NE(b.color(slot), 0x010203) << slot;
}

TEST(Palette, CustomColoursFillSlotsDownwardsFrom55) {
  Book b;
  b.setColor(-1, 0);  // the cursor to slot 55; the value is not used
  auto fonts = b.table(u"XFonts");
  auto first = create(u"Kelda.XFont.NEW");
  put(first.get(), u"Color", I(0x123456));
  EXPECT_EQ(b.color(55), 0x123456);
  EXPECT_EQ(invoke(first.get(), u"ColorIndex").asInt(), 63);
  EXPECT_EQ(invoke(first.get(), u"Color").asInt(), 0x123456);
  // The same colour again takes no new slot.
  auto second = create(u"Kelda.XFont.NEW");
  put(second.get(), u"Color", I(0x123456));
  EXPECT_EQ(invoke(second.get(), u"ColorIndex").asInt(), 63);
  EXPECT_EQ(b.color(54), 0x993333);
  // A default colour still takes a slot, and resolves to its lower default index.
  auto third = create(u"Kelda.XFont.NEW");
  put(third.get(), u"Color", I(0x0000FF));
  EXPECT_EQ(b.color(54), 0x0000FF);
  EXPECT_EQ(invoke(third.get(), u"ColorIndex").asInt(), 10);
  // Index -2 adds a custom colour directly.
  b.setColor(-2, 0x00ABCD);
  EXPECT_EQ(b.color(53), 0x00ABCD);
  // InitContent restores the colours but leaves the cursor where it is.
  invoke(b.ctl.get(), u"InitContent");
  EXPECT_EQ(b.color(55), 0x333333);
  b.setColor(-2, 0x0A0B0C);
  EXPECT_EQ(b.color(52), 0x0A0B0C);
}

TEST(Palette, NoSlotIsTakenOnceTheCursorRunsOut) {
  Book b;
  b.setColor(-1, 0);
  for (int32_t i = 0; i < 56; ++i) b.setColor(-2, 0x100000 + i);
  EXPECT_EQ(b.color(0), 0x100000 + 55);
  std::array<int32_t, 56> before;
  for (int32_t s = 0; s < 56; ++s) before[size_t(s)] = b.color(s);
  auto font = create(u"Kelda.XFont.NEW");
  put(font.get(), u"Color", I(0x777777));
  for (int32_t s = 0; s < 56; ++s) EXPECT_EQ(b.color(s), before[size_t(s)]) << s;
  // ColorToIndex still runs: a colour nowhere in the palette resolves to 8.
  EXPECT_EQ(invoke(font.get(), u"ColorIndex").asInt(), 8);
  put(font.get(), u"Color", I(0x100000 + 3));
  EXPECT_EQ(invoke(font.get(), u"ColorIndex").asInt(), 8 + 52);
}

TEST(Palette, ColorToIndexNeverTestsIndex8) {
  Book b;
  b.setColor(-1, 0);
  for (int32_t i = 0; i < 56; ++i) b.setColor(-2, 0x100000 + i);  // no custom slot left
  auto font = create(u"Kelda.XFont.NEW");
  auto indexOf = [&](int32_t rgb) {
    put(font.get(), u"Color", I(rgb));
    return invoke(font.get(), u"ColorIndex").asInt();
  };
  b.setColor(0, 0xABCDEF);
  b.setColor(30, 0xABCDEF);
  EXPECT_EQ(indexOf(0xABCDEF), 38);  // index 8 holds it too, but is passed over
  b.setColor(30, 0);
  EXPECT_EQ(indexOf(0xABCDEF), 8);  // only index 8 holds it: the fallback
}

TEST(Palette, ColourGetsSubstituteForIndicesOutsideThePalette) {
  Book b;
  auto font = create(u"Kelda.XFont.NEW");
  auto format = create(u"Kelda.CellFormat.NEW");
  auto border = invoke(invoke(format.get(), u"Borders").object().get(), u"Item", {I(0)}).object();
  auto fill = invoke(format.get(), u"Interior").object();
  struct Case {
    IDispatch* object;
    std::u16string_view indexName, colorName;
    int32_t index, rgb;
  } cases[] = {
      {font.get(), u"ColorIndex", u"Color", 0x7FFF, 0},
      {font.get(), u"ColorIndex", u"Color", 7, 0},
      {font.get(), u"ColorIndex", u"Color", 64, 0},
      {font.get(), u"ColorIndex", u"Color", 12, 0xFF0000},
      {border.get(), u"ColorIndex", u"Color", 0, 0},
      {border.get(), u"ColorIndex", u"Color", 63, 0x333333},
      {fill.get(), u"ColorIndex", u"Color", 65, 0xFFFFFF},
      {fill.get(), u"ColorIndex", u"Color", 8, 0},
  };
  for (const auto& c : cases) {
    put(c.object, c.indexName, I(c.index));
    EXPECT_EQ(invoke(c.object, c.colorName).asInt(), c.rgb)
        << narrow(c.colorName) << " " << c.index;
  }
}

}  // namespace
}  // namespace kelda::test
