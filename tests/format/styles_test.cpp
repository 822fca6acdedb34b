// Styles and the style table through IDispatch and the reader's operations.
#include <functional>

#include "kelda/format/styles.h"
#include "kelda/platform/automation/error.h"
#include "tests/format/format_book.h"

namespace kelda::test {
namespace {

// Each member is read by DISPID, then assigned by name and read back. The level is an unsigned
// byte, the format index a 32-bit integer.
TEST(Styles, NewStyleAnswersEveryMemberWithItsDefault) {
  auto style = create(u"Kelda.Style.NEW");
  expectMembers(style.get(),
                {
                    {u"Name", 0, S(u""), S(u"Mine")},
                    {u"Key", 1, S(u""), S(u"k")},
                    {u"CellFormatIndex", 2, I(0), I(21)},
                    {u"OutlineLevels", 3, Variant::fromUInt8(0), Variant::fromUInt8(7)},
                });
}

// The order matters as much as the names, because updateBuiltIn picks a built-in style by this
// position.
TEST(Styles, NewWorkbookHoldsTheTenBuiltInStyles) {
  Book b;
  auto styles = b.table(u"Styles");
  expectCollectionIds(styles.get());
  EXPECT_EQ(idOf(b.ctl.get(), u"Styles"), 20);
  const std::u16string_view names[] = {u"常规",     u"RowLevel",    u"ColLevel",    u"千位分隔",
                                       u"货币",     u"百分比",      u"千位分隔[0]", u"百分比[0]",
                                       u"超级链接", u"后继超级链接"};
  ASSERT_EQ(b.count(u"Styles"), 10);
  for (int32_t i = 0; i < 10; ++i) {
    auto style = invoke(styles.get(), u"Item", {I(i)}).object();
    EXPECT_EQ(invoke(style.get(), u"Name").asString(), names[i]) << i;
    EXPECT_EQ(invoke(style.get(), u"CellFormatIndex").asInt(), 0) << i;
  }
}

// One edit to a style that otherwise matches a built-in one; equal tells whether Add must still
// find that style instead of appending.
struct StyleChange {
  const char* what;
  std::function<void(IDispatch*)> change;
  bool equal;
};

TEST(Styles, AddComparesNameKeyFormatAndLevel) {
  const StyleChange cases[] = {
      {"nothing", [](IDispatch*) {}, true},
      {"Name case", [](IDispatch* s) { put(s, u"Name", S(u"\u8d27\u5e01x")); }, false},
      {"CellFormatIndex", [](IDispatch* s) { put(s, u"CellFormatIndex", I(1)); }, false},
      {"OutlineLevels", [](IDispatch* s) { put(s, u"OutlineLevels", I(1)); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new workbook for each case keeps an appended style at id 10.
    Book b;
    auto styles = b.table(u"Styles");
    auto style = create(u"Kelda.Style.NEW");
    put(style.get(), u"Name", S(u"货币"));
    c.change(style.get());
    // 货币 stands at position 4, so an equal style answers 4; any difference appends it after the
    // ten built-in ones.
    EXPECT_EQ(invoke(styles.get(), u"Add", {O(style.get())}).asInt(), c.equal ? 4 : 10);
  }
  Book b;
  auto styles = b.table(u"Styles");
  auto style = create(u"Kelda.Style.NEW");
  put(style.get(), u"Name", S(u"货币"));
  EXPECT_EQ(invoke(styles.get(), u"Add", {O(style.get()), S(u"k")}).asInt(), 10);  // the key counts
  // An object of another class is no style: Add answers -1.
  EXPECT_EQ(invoke(styles.get(), u"Add", {O(create(u"Kelda.XFont.NEW").get())}).asInt(), -1);
}

TEST(Styles, ReaderUpdatesBuiltInStylesAndAppendsUserStyles) {
  Book b;
  // No reference is held here, so the pointer relies on the control in b to keep the table alive.
  auto* styles = automation::objectAs<CStyles>(b.table(u"Styles").get());
  ASSERT_TRUE(styles);
  styles->updateBuiltIn(3, 19, 0);
  EXPECT_EQ(styles->at(3)->CellFormatIndex(), 19);
  // Two row-level records: the later one's format and level remain.
  styles->updateBuiltIn(1, 0x1014, 1);
  // The second call replaces both values from the first: format 0x1014 gives way to 21, level 1 to
  // 2.
  styles->updateBuiltIn(1, 21, 2);
  EXPECT_EQ(styles->at(1)->CellFormatIndex(), 21);
  EXPECT_EQ(styles->at(1)->OutlineLevels(), 2);
  EXPECT_EQ(styles->size(), 10u);
  // Only the low 12 bits of the format index are kept: 0x1016 becomes 0x016, which is 22. The next
  // call therefore appends an identical style, and still gets an id of its own.
  EXPECT_EQ(styles->appendUser(u"Mine", 0x1016), 10);
  EXPECT_EQ(styles->at(10)->CellFormatIndex(), 0x16);  // the record's 12 bits
  EXPECT_EQ(styles->appendUser(u"Mine", 22), 11);      // no search
  // Twelve styles now hold ids 0 to 11, so 12 is the first invalid one. Both ids must throw;
  // returning normally reaches ADD_FAILURE.
  for (int32_t id : {11 + 1, -1}) {
    try {
      styles->updateBuiltIn(id, 0, 0);
      ADD_FAILURE() << id;
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), E_INVALIDARG);
    }
  }
}

}  // namespace
}  // namespace kelda::test
