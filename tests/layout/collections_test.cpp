// The layout collections of a worksheet: Add's equality rules, key handling, the
// ColumnFormats lookup by column and DISPIDs, and what the interfaces declare.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/layout/layout_objects.h"

namespace kelda::test {
namespace {

// Narrows each UTF-16 unit to one char, which is right for ASCII only; the member names and
// ProgIDs passed here are ASCII. The result goes into traces and failure messages, never into a
// comparison.
std::string utf8(std::u16string_view s) {
  return std::string(s.begin(), s.end());
}

// One row per collection, so the looping tests put the same rules to each of them. The views point
// at string literals, which outlive the table.
struct CollectionCase {
  std::u16string_view collection;            // the worksheet member
  std::u16string_view progId;                // its element class
  // Must not be empty: several tests use numbers[0] to mark an element, so the first field has to
  // hold small integers exactly and must not default to 42.
  std::vector<std::u16string_view> numbers;  // the element's numeric and boolean fields
};

// Key is missing from the field lists because Add sets it from its own argument; the tests vary it
// there. A field left out of a list would escape the equality check without a failure.
const CollectionCase kCollections[] = {
    {u"ColumnFormats",
     u"Kelda.ColumnFormat.NEW",
     {u"Width", u"FirstCol", u"LastCol", u"CellFormatIndex", u"Hidden", u"OutlineLevels",
      u"CollapsedOutline"}},
    {u"RowFormats",
     u"Kelda.RowFormat.NEW",
     {u"Row", u"FirstCol", u"LastCol", u"Height", u"CellFormatIndex", u"Hidden", u"OutlineLevels",
      u"CollapsedOutline"}},
    {u"MergedCells", u"Kelda.MergedCell.NEW", {u"FirstRow", u"FirstCol", u"LastRow", u"LastCol"}},
    {u"HPageBreaks", u"Kelda.HPageBreak.NEW", {u"Row", u"FirstCol", u"LastCol"}},
    {u"VPageBreaks", u"Kelda.VPageBreak.NEW", {u"Col", u"FirstRow", u"LastRow"}},
};

// Returns the position Add reports: that of an equal element already stored, that of the appended
// copy, or -1 for a rejected argument. The key is always passed, so a test of an omitted key has
// to call invoke itself.
int32_t add(IDispatch* coll, IDispatch* element, Variant key) {
  return invoke(coll, u"Add", {O(element), std::move(key)}).asInt();
}
int32_t count(IDispatch* coll) {
  return invoke(coll, u"Count").asInt();
}

// Builds up a collection in which each element differs from the first in exactly one respect, and
// checks the returned position after each Add.
TEST(LayoutCollections, AddFindsAnEqualElementOnlyWhenEveryFieldMatches) {
  for (const auto& c : kCollections) {
    SCOPED_TRACE(utf8(c.collection));
    SheetFixture f;
    auto coll = f.get(c.collection);
    auto element = create(c.progId);
    // The first call appends at 0 and the second finds that element again, so both return 0 and
    // the count stays 1.
    EXPECT_EQ(add(coll.get(), element.get(), S(u"k")), 0);
    EXPECT_EQ(add(coll.get(), element.get(), S(u"k")), 0);
    EXPECT_EQ(count(coll.get()), 1);
    // The key takes part exactly and case-sensitively.
    EXPECT_EQ(add(coll.get(), element.get(), S(u"K")), 1);
    // Each field takes part: a copy differing in one field alone is appended.
    int32_t expected = 2;
    // Starting from a new object each time keeps the difference to one field. 1 - value differs
    // from each default used here, also in a 16-bit field: 0 becomes 1, and 255 becomes -254,
    // whose low 16 bits are 65282.
    for (auto field : c.numbers) {
      auto other = create(c.progId);
      put(other.get(), field, I(1 - invoke(other.get(), field).asInt()));
      // Positions 0 and 1 are taken by the keys "k" and "K", so the copies land at 2, 3 and so on.
      // A field that equality ignored would return 0 here instead.
      EXPECT_EQ(add(coll.get(), other.get(), S(u"k")), expected++) << utf8(field);
    }
    // The first equal element is found, wherever it stands.
    EXPECT_EQ(add(coll.get(), create(c.progId).get(), S(u"K")), 1);
    // The lookup just above appended nothing. For ColumnFormats with its seven fields the total is
    // 2 + 7 = 9.
    EXPECT_EQ(count(coll.get()), expected);
  }
}

// Follows one host object through three Adds, since Add writes the key back into the argument
// before it compares and copies.
TEST(LayoutCollections, AddStoresTheKeyIntoTheHostsObjectAndAppendsACopy) {
  for (const auto& c : kCollections) {
    SCOPED_TRACE(utf8(c.collection));
    SheetFixture f;
    auto coll = f.get(c.collection);
    auto element = create(c.progId);
    add(coll.get(), element.get(), S(u"first"));
    EXPECT_EQ(invoke(element.get(), u"Key").asString(), u"first");
    // A key of another type leaves the argument's key as it is.
    EXPECT_EQ(add(coll.get(), element.get(), I(5)), 0);
    // Return value 0 shows that the search used the kept key: with "first" still in place, the
    // object equals the stored element.
    EXPECT_EQ(invoke(element.get(), u"Key").asString(), u"first");
    // An omitted key empties it.
    EXPECT_EQ(invoke(coll.get(), u"Add", {O(element.get())}).asInt(), 1);
    // The emptied key makes the object differ from the element stored under "first", which is why
    // this Add appended at 1.
    EXPECT_EQ(invoke(element.get(), u"Key").asString(), u"");
    // The stored element is a copy: later changes to the host's object stay there.
    put(element.get(), c.numbers[0], I(42));
    // Item accepts a key as well as a position; "first" leads to the element at 0.
    auto stored = invoke(coll.get(), u"Item", {S(u"first")}).object();
    ASSERT_TRUE(stored);
    EXPECT_NE(stored.get(), element.get());
    EXPECT_NE(invoke(stored.get(), c.numbers[0]).asInt(), 42);
    // Item hands out the stored element itself.
    put(stored.get(), c.numbers[0], I(7));
    // Fetched again by position, so the 7 can only come from the element inside the collection.
    EXPECT_EQ(invoke(invoke(coll.get(), u"Item", {I(0)}).object().get(), c.numbers[0]).asInt(), 7);
  }
}

// A rejected argument gives -1 and no error, and leaves the collection empty.
TEST(LayoutCollections, AddRejectsElementsOfAnotherClass) {
  for (const auto& c : kCollections) {
    SCOPED_TRACE(utf8(c.collection));
    SheetFixture f;
    auto coll = f.get(c.collection);
    // Pairs each collection with the element classes of the four others.
    for (const auto& other : kCollections) {
      if (other.progId == c.progId) continue;
      EXPECT_EQ(add(coll.get(), create(other.progId).get(), S(u"")), -1) << utf8(other.progId);
    }
    // A worksheet is an object but no layout element, and the number in the next call is no object
    // at all; both are refused the same way.
    EXPECT_EQ(add(coll.get(), f.sheet.get(), S(u"")), -1);
    EXPECT_EQ(invoke(coll.get(), u"Add", {I(3)}).asInt(), -1);
    EXPECT_EQ(count(coll.get()), 0);
    // Count can only be read on these collections; assigning it must not create elements.
    EXPECT_EQ(put(coll.get(), u"Count", I(2)).scode, CTL_E_SETNOTSUPPORTED);
  }
}

TEST(LayoutCollections, RemoveClearAndEnumerationAnswerEverywhere) {
  for (const auto& c : kCollections) {
    SCOPED_TRACE(utf8(c.collection));
    SheetFixture f;
    auto coll = f.get(c.collection);
    // The key is the same three times, so the differing first field is what keeps Add from
    // treating the elements as equal.
    for (int i = 0; i < 3; ++i) {
      auto e = create(c.progId);
      put(e.get(), c.numbers[0], I(i));
      add(coll.get(), e.get(), S(u"k"));
    }
    invoke(coll.get(), u"Remove", {I(1)});
    EXPECT_EQ(count(coll.get()), 2);
    // Removing position 1 from 0, 1, 2 moves the last element down, so position 1 now holds the
    // value 2.
    EXPECT_EQ(invoke(invoke(coll.get(), u"Item", {I(1)}).object().get(), c.numbers[0]).asInt(), 2);
    // Asked for by DISPID, because RowFormats does not declare the name _NewEnum.
    Call e = invokeId(coll.get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET);
    ASSERT_TRUE(e.ok());
    EXPECT_EQ(e.result.type(), VT_UNKNOWN);
    invoke(coll.get(), u"Clear");
    EXPECT_EQ(count(coll.get()), 0);
  }
}

// Looks columns up in three ranges, two of which overlap, and identifies the range found by its
// width.
TEST(LayoutCollections, ColumnFormatsFindTheFirstRangeCoveringAColumn) {
  SheetFixture f;
  auto cols = f.get(u"ColumnFormats");
  auto range = [&](int32_t first, int32_t last, double width) {
    auto c = create(u"Kelda.ColumnFormat.NEW");
    put(c.get(), u"FirstCol", I(first));
    put(c.get(), u"LastCol", I(last));
    put(c.get(), u"Width", D(width));  // tells the ranges apart
    add(cols.get(), c.get(), S(u""));
  };
  // Columns 4 and 5 lie in both of the first two ranges; the one added earlier must win, giving
  // width 1. Column 7 is in the second alone and gives 2.
  range(2, 5, 1);
  range(4, 9, 2);
  range(0x10000 + 20, 0x10000 + 21, 3);  // the bounds count as 20 and 21
  // Only the stored bounds are reduced to 16 bits, not the column asked for: 0x10000 + 20 finds
  // nothing although its low bits are 20, and neither does -65536 + 4, whose low bits are 4.
  struct {
    int32_t col;
    double width;  // 0: no range covers the column
  } lookups[] = {{4, 1},  {5, 1},         {2, 1},  {7, 2},  {9, 2},
                 {1, 0},  {10, 0},        {20, 3}, {21, 3}, {0x10000 + 20, 0},
                 {-1, 0}, {-65536 + 4, 0}};
  for (const auto& l : lookups) {
    auto hit = invoke(cols.get(), u"ItemByColumn", {I(l.col)}).object();
    // A column outside the ranges gives no object, so the width must not be read.
    if (l.width == 0) {
      EXPECT_FALSE(hit) << l.col;
      continue;
    }
    ASSERT_TRUE(hit) << l.col;
    EXPECT_EQ(invoke(hit.get(), u"Width").asDouble(), l.width) << l.col;
  }
}

TEST(LayoutCollections, ColumnFormatsMoveAddRemoveAndClear) {
  SheetFixture f;
  auto cols = f.get(u"ColumnFormats");
  // ItemByColumn takes DISPID 2, which puts Add, Remove and Clear at 3, 4 and 5.
  struct {
    std::u16string_view name;
    DISPID id;
  } ids[] = {{u"Item", 0},   {u"Count", 1}, {u"ItemByColumn", 2},         {u"Add", 3},
             {u"Remove", 4}, {u"Clear", 5}, {u"_NewEnum", DISPID_NEWENUM}};
  for (const auto& i : ids) EXPECT_EQ(idOf(cols.get(), i.name), i.id) << utf8(i.name);
  auto c = create(u"Kelda.ColumnFormat.NEW");
  EXPECT_EQ(invokeId(cols.get(), 3, DISPATCH_METHOD, {O(c.get()), S(u"a")}).asInt(), 0);
  // Reusing the object works because Add stored a copy: the element under "a" keeps LastCol 0,
  // while the second one covers columns 0 to 3.
  put(c.get(), u"LastCol", I(3));
  invokeId(cols.get(), 3, DISPATCH_METHOD, {O(c.get()), S(u"b")});
  invokeId(cols.get(), 4, DISPATCH_METHOD, {S(u"a")});
  EXPECT_EQ(count(cols.get()), 1);
  // Column 3 lies in the element "b" alone, so this shows both that Remove took the right one and
  // that the lookup still works after it.
  EXPECT_EQ(
      invoke(invokeId(cols.get(), 2, DISPATCH_METHOD, {I(3)}).object().get(), u"Key").asString(),
      u"b");
  invokeId(cols.get(), 5, DISPATCH_METHOD);
  EXPECT_EQ(count(cols.get()), 0);
}

TEST(LayoutCollections, RowFormatsServeAnUndeclaredEnumerator) {
  SheetFixture f;
  auto rows = f.get(u"RowFormats");
  // The type information leaves the enumerator out, yet the DISPID answers. MergedCells, which
  // declares it, shows that declaredNames would have found the name.
  EXPECT_FALSE(declaredNames(rows.get()).count(u"_NewEnum"));
  EXPECT_TRUE(invokeId(rows.get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET).ok());
  EXPECT_TRUE(declaredNames(f.get(u"MergedCells").get()).count(u"_NewEnum"));
}

// Merged ranges and page breaks are neither checked against each other nor sorted or corrected;
// only an exact duplicate is not stored again.
TEST(LayoutCollections, RangesAndBreaksAreKeptAsGiven) {
  SheetFixture f;
  auto merged = f.get(u"MergedCells");
  auto range = [&](int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    auto m = create(u"Kelda.MergedCell.NEW");
    put(m.get(), u"FirstRow", I(r1));
    put(m.get(), u"FirstCol", I(c1));
    put(m.get(), u"LastRow", I(r2));
    put(m.get(), u"LastCol", I(c2));
    return add(merged.get(), m.get(), S(u"k"));
  };
  EXPECT_EQ(range(0, 0, 1, 1), 0);
  EXPECT_EQ(range(0, 0, 1, 1), 0);
  EXPECT_EQ(range(0, 0, 4, 1), 1);  // overlaps the first
  EXPECT_EQ(range(9, 0, 3, 1), 2);  // first row after the last
  EXPECT_EQ(count(merged.get()), 3);
  EXPECT_EQ(invoke(invoke(merged.get(), u"Item", {I(2)}).object().get(), u"FirstRow").asInt(), 9);

  auto breaks = f.get(u"HPageBreaks");
  auto at = [&](int32_t row) {
    auto b = create(u"Kelda.HPageBreak.NEW");
    put(b.get(), u"Row", I(row));
    return add(breaks.get(), b.get(), S(u"k"));
  };
  // Row 10 comes after row 30 and stays there: positions follow the order of adding, not the row.
  EXPECT_EQ(at(30), 0);
  EXPECT_EQ(at(10), 1);
  EXPECT_EQ(at(10), 1);
  EXPECT_EQ(invoke(invoke(breaks.get(), u"Item", {I(0)}).object().get(), u"Row").asInt(), 30);
}

}  // namespace
}  // namespace kelda::test
