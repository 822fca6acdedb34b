// Cell formats, their borders and fill, and the format table through IDispatch.
#include <functional>

#include "kelda/format/cell_format.h"
#include "tests/format/format_book.h"

namespace kelda::test {
namespace {

Ref<IDispatch> bordersOf(IDispatch* format) {
  return invoke(format, u"Borders").object();
}
// Goes through Borders and then Item, so a test sees the line as a host would. The Borders object
// is released on return; the line remains usable without it.
Ref<IDispatch> borderOf(IDispatch* format, int32_t i) {
  return invoke(bordersOf(format).get(), u"Item", {I(i)}).object();
}
Ref<IDispatch> fillOf(IDispatch* format) {
  return invoke(format, u"Interior").object();
}
Variant byte(uint8_t v) {
  return Variant::fromUInt8(v);
}

TEST(CellFormats, NewFormatAnswersEveryMemberWithItsDefault) {
  Book b;
  auto format = create(u"Kelda.CellFormat.NEW");
  // Each row gives the name, dispid, default and a value to put. The rows run in order and leave
  // their values behind, which is why the Color rows below expect what the index rows before them
  // have set.
  expectMembers(format.get(), {
                                  {u"Key", 1, S(u""), S(u"k")},
                                  {u"FontIndex", 2, I(0), I(5)},
                                  {u"NumberFormatIndex", 3, I(0), I(176)},
                                  {u"Type", 4, byte(0), byte(1)},
                                  {u"HorizAlignment", 5, byte(0), byte(7)},
                                  {u"VertAlignment", 6, byte(2), byte(0)},
                                  {u"TextRotationAngle", 7, byte(0), byte(255)},
                                  {u"TextIndent", 8, byte(0), byte(15)},
                                  {u"TextControl", 9, byte(0), byte(3)},
                                  {u"CellProtection", 10, byte(1), byte(2)},
                              });
  EXPECT_EQ(idOf(format.get(), u"Borders"), 11);
  EXPECT_EQ(idOf(format.get(), u"Interior"), 12);
  // Borders and Interior can be changed through their own members but not replaced as a whole.
  EXPECT_EQ(put(format.get(), u"Borders", I(0)).scode, CTL_E_SETNOTSUPPORTED);
  EXPECT_EQ(put(format.get(), u"Interior", I(0)).scode, CTL_E_SETNOTSUPPORTED);

  auto border = borderOf(format.get(), 5);
  expectMembers(border.get(), {
                                  {u"ColorIndex", 1, I(0), I(12)},
                                  {u"Color", 2, I(0xFF0000), I(0xFFFFFF)},  // ColorIndex 12 is blue
                                  {u"LineStyle", 3, byte(0), byte(13)},
                              });
  auto fill = fillOf(format.get());
  // The two index rows put their own defaults back, 65 and 64, so the colour rows still read the
  // substitutes, white and 0. Any other index would make them read the palette.
  expectMembers(fill.get(), {
                                {u"Pattern", 1, byte(0), byte(18)},
                                {u"ColorIndex", 2, I(0x41), I(0x41)},
                                {u"Color", 3, I(0xFFFFFF), I(0x0000FF)},
                                {u"PatternColorIndex", 4, I(0x40), I(0x40)},
                                {u"PatternColor", 5, I(0), I(0xFF0000)},
                            });
  auto borders = bordersOf(format.get());
  // No values to put here: a put on Borders goes to the six lines, and reading it back still gives
  // 0.
  expectMembers(borders.get(), {{u"ColorIndex", 1, I(0)},
                                {u"Color", 2, I(0)},
                                {u"LineStyle", 3, byte(0)},
                                {u"Count", 4, I(6)}});
  EXPECT_EQ(idOf(borders.get(), u"Item"), DISPID_VALUE);
  EXPECT_EQ(idOf(borders.get(), u"_NewEnum"), DISPID_NEWENUM);
}

TEST(CellFormats, TableMembersAndDefaults) {
  Book b;
  auto formats = b.table(u"CellFormats");
  expectCollectionIds(formats.get());
  EXPECT_EQ(idOf(b.ctl.get(), u"CellFormats"), 21);
  ASSERT_EQ(b.count(u"CellFormats"), 21);
  // A sample of the 21 positions. Position 15 is the one here with type 0, and 16 to 20 share font
  // 5 but differ in number format.
  struct Row {
    int32_t position, type, font, numberFormat;
  } rows[] = {{0, 1, 0, 0},  {2, 1, 1, 0},   {3, 1, 2, 0},   {14, 1, 0, 0},  {15, 0, 0, 0},
              {16, 1, 5, 9}, {17, 1, 5, 44}, {18, 1, 5, 42}, {19, 1, 5, 43}, {20, 1, 5, 41}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.position);
    auto f = invoke(formats.get(), u"Item", {I(r.position)}).object();
    EXPECT_EQ(invoke(f.get(), u"Type").asInt(), r.type);
    EXPECT_EQ(invoke(f.get(), u"FontIndex").asInt(), r.font);
    EXPECT_EQ(invoke(f.get(), u"NumberFormatIndex").asInt(), r.numberFormat);
    EXPECT_EQ(invoke(f.get(), u"VertAlignment").asInt(), 2);
    EXPECT_EQ(invoke(f.get(), u"CellProtection").asInt(), 1);
  }
  // The fields the host does not see, through the C++ API.
  auto* style =
      automation::objectAs<CXFormat>(invoke(formats.get(), u"Item", {I(0)}).object().get());
  auto* cell =
      automation::objectAs<CXFormat>(invoke(formats.get(), u"Item", {I(15)}).object().get());
  auto* percent =
      automation::objectAs<CXFormat>(invoke(formats.get(), u"Item", {I(16)}).object().get());
  // Stops here if an object is not a CXFormat, before the pointers are used.
  ASSERT_TRUE(style && cell && percent);
  EXPECT_EQ(style->parentFormatIndex(), 0xFFF);
  EXPECT_EQ(style->usedAttributes(), 0x00);
  EXPECT_EQ(cell->parentFormatIndex(), 0);
  EXPECT_EQ(percent->usedAttributes(), 0x3E);
}

TEST(CellFormats, NewFormatIsNoDefaultFormatAndIsFoundAgain) {
  Book b;
  auto formats = b.table(u"CellFormats");
  auto format = create(u"Kelda.CellFormat.NEW");
  // The default formats take positions 0 to 20, so 21 means appended. The second Add returns the
  // same position because it now finds the stored copy.
  EXPECT_EQ(invoke(formats.get(), u"Add", {O(format.get())}).asInt(), 21);
  EXPECT_EQ(invoke(formats.get(), u"Add", {O(format.get())}).asInt(), 21);
  // A font is the wrong kind of object: the answer is -1 and the count stays at 22.
  EXPECT_EQ(invoke(formats.get(), u"Add", {O(create(u"Kelda.XFont.NEW").get())}).asInt(), -1);
  EXPECT_EQ(b.count(u"CellFormats"), 22);
}

// One change made to a new format, and whether Add should still take the result for the unchanged
// one.
struct FormatChange {
  const char* what;
  std::function<void(IDispatch*)> change;
  bool equal;
};

TEST(CellFormats, AddComparesEveryFieldButType) {
  // Reaches the C++ object behind the dispatch pointer, for the two fields that have no member a
  // host could put.
  auto hidden = [](IDispatch* f) { return automation::objectAs<CXFormat>(f); };
  const FormatChange cases[] = {
      {"nothing", [](IDispatch*) {}, true},
      {"Type", [](IDispatch* f) { put(f, u"Type", I(1)); }, true},
      {"Key", [](IDispatch* f) { put(f, u"Key", S(u"k")); }, false},
      {"FontIndex", [](IDispatch* f) { put(f, u"FontIndex", I(1)); }, false},
      {"NumberFormatIndex", [](IDispatch* f) { put(f, u"NumberFormatIndex", I(1)); }, false},
      {"HorizAlignment", [](IDispatch* f) { put(f, u"HorizAlignment", I(1)); }, false},
      {"VertAlignment", [](IDispatch* f) { put(f, u"VertAlignment", I(1)); }, false},
      {"TextRotationAngle", [](IDispatch* f) { put(f, u"TextRotationAngle", I(90)); }, false},
      {"TextIndent", [](IDispatch* f) { put(f, u"TextIndent", I(1)); }, false},
      {"TextControl", [](IDispatch* f) { put(f, u"TextControl", I(1)); }, false},
      {"CellProtection", [](IDispatch* f) { put(f, u"CellProtection", I(3)); }, false},
      {"ParentFormatIndex", [&](IDispatch* f) { hidden(f)->setParentFormatIndex(1); }, false},
      {"UsedAttributes", [&](IDispatch* f) { hidden(f)->setUsedAttributes(0x3F); }, false},
      {"left line", [](IDispatch* f) { put(borderOf(f, 0).get(), u"LineStyle", I(1)); }, false},
      {"bottom colour", [](IDispatch* f) { put(borderOf(f, 3).get(), u"ColorIndex", I(9)); },
       false},
      {"up diagonal", [](IDispatch* f) { put(borderOf(f, 5).get(), u"LineStyle", I(2)); }, false},
      {"Pattern", [](IDispatch* f) { put(fillOf(f).get(), u"Pattern", I(1)); }, false},
      {"fill ColorIndex", [](IDispatch* f) { put(fillOf(f).get(), u"ColorIndex", I(10)); }, false},
      {"PatternColorIndex", [](IDispatch* f) { put(fillOf(f).get(), u"PatternColorIndex", I(10)); },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh book without default tables for each case, so the unchanged format lands on position
    // 0 and no earlier case can be matched.
    Book b(false);
    auto formats = b.table(u"CellFormats");
    ASSERT_EQ(invoke(formats.get(), u"Add", {O(create(u"Kelda.CellFormat.NEW").get())}).asInt(), 0);
    auto other = create(u"Kelda.CellFormat.NEW");
    c.change(other.get());
    // The key is given to Add as the argument's own, so a left-out key does not undo it.
    Variant key = c.what == std::string("Key") ? S(u"k") : Variant::missing();
    // Position 0 means the stored format was found, 1 that a second one was appended.
    EXPECT_EQ(invoke(formats.get(), u"Add", {O(other.get()), key}).asInt(), c.equal ? 0 : 1);
  }
}

TEST(CellFormats, AddCopiesBordersAndFill) {
  Book b(false);
  auto formats = b.table(u"CellFormats");
  auto format = create(u"Kelda.CellFormat.NEW");
  put(borderOf(format.get(), 4).get(), u"LineStyle", I(6));
  put(fillOf(format.get()).get(), u"Pattern", I(3));
  put(format.get(), u"Type", I(1));
  ASSERT_EQ(invoke(formats.get(), u"Add", {O(format.get())}).asInt(), 0);
  // Changes the argument after Add. The stored line must keep 6, which shows that the borders were
  // copied and are not shared.
  put(borderOf(format.get(), 4).get(), u"LineStyle", I(0));
  auto stored = invoke(formats.get(), u"Item", {I(0)}).object();
  EXPECT_EQ(invoke(borderOf(stored.get(), 4).get(), u"LineStyle").asInt(), 6);
  EXPECT_EQ(invoke(fillOf(stored.get()).get(), u"Pattern").asInt(), 3);
  // Type is carried into the table although the search for an equal format ignores it.
  EXPECT_EQ(invoke(stored.get(), u"Type").asInt(), 1);
  // Changes through the stored format's sub-objects reach the table.
  put(borderOf(stored.get(), 1).get(), u"LineStyle", I(2));
  // Fetched a second time, so the value read comes from the table and not just from the object
  // written to.
  auto again = invoke(formats.get(), u"Item", {I(0)}).object();
  EXPECT_EQ(invoke(borderOf(again.get(), 1).get(), u"LineStyle").asInt(), 2);
}

TEST(CellFormats, BordersSetAllSixLines) {
  Book b;
  auto format = create(u"Kelda.CellFormat.NEW");
  auto borders = bordersOf(format.get());
  // Reads one member from each of the six lines, in position order, to compare them in one step.
  auto lines = [&](std::u16string_view member) {
    std::vector<int32_t> values;
    for (int32_t i = 0; i < 6; ++i)
      values.push_back(invoke(borderOf(format.get(), i).get(), member).asInt());
    return values;
  };
  put(borders.get(), u"LineStyle", I(1));
  EXPECT_EQ(lines(u"LineStyle"), std::vector<int32_t>(6, 1));  // diagonals included
  // Still 0 although the six lines agree: Borders does not report a common value.
  EXPECT_EQ(invoke(borders.get(), u"LineStyle").asInt(), 0);
  put(borders.get(), u"ColorIndex", I(10));
  EXPECT_EQ(lines(u"ColorIndex"), std::vector<int32_t>(6, 10));
  EXPECT_EQ(invoke(borders.get(), u"ColorIndex").asInt(), 0);
  // 0x12345 loses its top digit and leaves 0x2345. The line style below is cut to a byte in the
  // same way, 0x102 to 2.
  put(borders.get(), u"ColorIndex", I(0x12345));  // the low 16 bits
  EXPECT_EQ(lines(u"ColorIndex"), std::vector<int32_t>(6, 0x2345));
  put(borders.get(), u"LineStyle", I(0x102));  // the low 8 bits
  EXPECT_EQ(lines(u"LineStyle"), std::vector<int32_t>(6, 2));
  // Color, as its neighbours, reaches every line: one custom colour, one index.
  b.setColor(-1, 0);
  put(borders.get(), u"Color", I(0x123456));
  // Colour indexes run 8 ahead of palette positions, so index 63 is position 55. The neighbour at
  // 54 keeps its colour, which shows that the six lines took one palette place together and not
  // one each.
  EXPECT_EQ(lines(u"ColorIndex"), std::vector<int32_t>(6, 63));
  EXPECT_EQ(b.color(55), 0x123456);
  EXPECT_EQ(b.color(54), 0x993333);
  EXPECT_EQ(invoke(borders.get(), u"Color").asInt(), 0);
}

TEST(CellFormats, BordersItemTakesPositionsOnly) {
  auto format = create(u"Kelda.CellFormat.NEW");
  auto borders = bordersOf(format.get());
  // A number in a string and a fraction are converted to a position; 4.6 is found whether it is
  // rounded or cut. The lines have no keys, so other text finds nothing.
  const std::pair<Variant, bool> cases[] = {{I(0), true},     {I(5), true},   {D(4.6), true},
                                            {S(u"3"), true},  {I(6), false},  {I(-1), false},
                                            {S(u"a"), false}, {S(u""), false}};
  for (const auto& [index, found] : cases)
    EXPECT_EQ(bool(invoke(borders.get(), u"Item", {index}).object()), found);
}

TEST(CellFormats, BordersEnumerateTheSixLinesAndCloneDetached) {
  auto format = create(u"Kelda.CellFormat.NEW");
  put(borderOf(format.get(), 2).get(), u"LineStyle", I(7));
  auto borders = bordersOf(format.get());
  // The call's result is a temporary that gives up its reference at the end of the statement; the
  // Ref holds the enumerator beyond that.
  Ref<IUnknown> unknown(
      invokeId(borders.get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET).result.get().punkVal);
  IEnumVARIANT* e = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)), S_OK);
  VARIANT got[6];
  ULONG fetched = 0;
  // Next answers S_OK only when it delivers the full number asked for.
  ASSERT_EQ(e->Next(6, got, &fetched), S_OK);
  ASSERT_EQ(fetched, 6u);
  for (int32_t i = 0; i < 6; ++i) {
    // The same object that Item returns, not an equal copy, so a host can change a line while
    // enumerating.
    EXPECT_EQ(got[i].pdispVal, borderOf(format.get(), i).get()) << i;
    // Next hands over a reference with each element, and the caller must release it.
    VariantClear(&got[i]);
  }
  e->Reset();
  e->Skip(2);
  IEnumVARIANT* copy = nullptr;
  ASSERT_EQ(e->Clone(&copy), S_OK);
  e->Release();
  // Drops the format, its borders and the first enumerator, so nothing but the clone is left to
  // keep the lines alive.
  format = nullptr;
  borders = nullptr;
  unknown = nullptr;
  // The clone walks a copy that outlives the original format.
  VARIANT line;
  // The count may be left out because a single element is asked for.
  ASSERT_EQ(copy->Next(1, &line, nullptr), S_OK);
  EXPECT_EQ(invoke(line.pdispVal, u"LineStyle").asInt(), 7);
  VariantClear(&line);
  copy->Release();
}

TEST(CellFormats, FillColoursSubstituteByPattern) {
  Book b;
  // The format is a temporary and is gone after this line; the fill keeps it alive.
  auto fill = fillOf(create(u"Kelda.CellFormat.NEW").get());
  EXPECT_EQ(invoke(fill.get(), u"Color").asInt(), 0xFFFFFF);  // ColorIndex 65
  EXPECT_EQ(invoke(fill.get(), u"PatternColor").asInt(), 0);  // PatternColorIndex 64
  put(fill.get(), u"Pattern", I(1));
  // With a solid pattern, index 64 reads as white where it read as 0 before. The pattern changes
  // what is read, not the stored index.
  EXPECT_EQ(invoke(fill.get(), u"PatternColor").asInt(), 0xFFFFFF);  // solid
  put(fill.get(), u"PatternColorIndex", I(10));
  // An ordinary index is looked up in the palette, solid pattern or not.
  EXPECT_EQ(invoke(fill.get(), u"PatternColor").asInt(), 0x0000FF);
  // Colour puts store the index they resolve to.
  b.setColor(-1, 0);
  put(fill.get(), u"PatternColor", I(0xC0C0C0));
  EXPECT_EQ(invoke(fill.get(), u"PatternColorIndex").asInt(), 22);
  put(fill.get(), u"Color", I(0x654321));
  // Index 62 is palette position 54, again 8 apart, and the new colour has been written there.
  EXPECT_EQ(invoke(fill.get(), u"ColorIndex").asInt(), 62);
  EXPECT_EQ(b.color(54), 0x654321);
}

TEST(CellFormats, SubObjectsKeepTheirFormatAlive) {
  auto format = create(u"Kelda.CellFormat.NEW");
  auto fill = fillOf(format.get());
  auto line = borderOf(format.get(), 3);
  // Releases the only direct reference. The fill and the line must each hold the format, or the
  // puts below would reach freed memory.
  format = nullptr;
  EXPECT_TRUE(put(fill.get(), u"Pattern", I(4)).ok());
  EXPECT_EQ(invoke(fill.get(), u"Pattern").asInt(), 4);
  EXPECT_TRUE(put(line.get(), u"LineStyle", I(5)).ok());
  EXPECT_EQ(invoke(line.get(), u"LineStyle").asInt(), 5);
}

}  // namespace
}  // namespace kelda::test
