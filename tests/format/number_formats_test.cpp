// The number-format list through IDispatch and its reader operation.
#include "kelda/format/number_formats.h"
#include "tests/format/format_book.h"

namespace kelda::test {
namespace {

// Ids are positions from 0, so a count of 176 means 0 to 175. The places 27, 54 and 175 are inside
// the list but empty, while 176 and -1 lie outside it; Item answers an empty string for both
// kinds, so a caller can't tell them apart by the text.
TEST(NumberFormats, NewWorkbookHoldsTheBuiltInStringsAndEmptyPlaces) {
  Book b;
  auto formats = b.table(u"NumberFormats");
  expectCollectionIds(formats.get());
  EXPECT_EQ(idOf(b.ctl.get(), u"NumberFormats"), 19);
  EXPECT_EQ(b.count(u"NumberFormats"), 176);
  const std::pair<int32_t, std::u16string_view> cases[] = {
      {0, u"General"},
      {5, u"\"\uFFE5\"#,##0;\"\uFFE5\"\\-#,##0"},
      {13, u"#\\ ?\?/??"},
      {14, u"yyyy-m-d"},
      {26, u"\\$#,##0.00_);[Red]\\(\\$#,##0.00\\)"},
      {27, u""},
      {31, u"yyyy\"\u5E74\"m\"\u6708\"d\"\u65E5\""},
      {41, u"_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ "},
      {44, u"_ \"\uFFE5\"* #,##0.00_ ;_ \"\uFFE5\"* \\-#,##0.00_ ;_ \"\uFFE5\"* \"-\"?\?_ ;_ @_ "},
      {49, u"@"},
      {54, u""},
      {56, u"\u4E0A\u5348/\u4E0B\u5348h\"\u65F6\"mm\"\u5206\"ss\"\u79D2\""},
      {58, u"m\"\u6708\"d\"\u65E5\""},
      {175, u""},
      {176, u""},
      {-1, u""},
  };
  for (const auto& [id, text] : cases)
    EXPECT_EQ(invoke(formats.get(), u"Item", {I(id)}).asString(), text) << id;
  // A position only: a string converts to a number or finds nothing.
  EXPECT_EQ(invoke(formats.get(), u"Item", {S(u"14")}).asString(), u"yyyy-m-d");
  // Text that is no number gives an empty string, even though this one is the format at id 0.
  EXPECT_EQ(invoke(formats.get(), u"Item", {S(u"General")}).asString(), u"");
}

// The cases share one list, so their order matters: "0.000" is appended as 176 and then found
// there, which makes "general" 177. That one is appended because the comparison is case-sensitive.
TEST(NumberFormats, AddFindsTheFirstEqualStringOrAppends) {
  Book b;
  auto formats = b.table(u"NumberFormats");
  // An empty or missing format finds the first empty place, 27. The number 0 becomes the text "0",
  // which is the format at id 1.
  const std::pair<Variant, int32_t> cases[] = {
      {S(u"0.00"), 2}, {S(u"@"), 49},        {S(u"0.000"), 176},       {S(u"0.000"), 176},
      {S(u""), 27},    {S(u"general"), 177}, {Variant::missing(), 27}, {I(0), 1},
  };
  for (const auto& [format, id] : cases)
    EXPECT_EQ(invoke(formats.get(), u"Add", {format}).asInt(), id);
  EXPECT_EQ(invoke(formats.get(), u"Add").asInt(), 27);
  // Eight calls in the loop and one after it added only two strings: 176 + 2.
  EXPECT_EQ(b.count(u"NumberFormats"), 178);
  EXPECT_EQ(invoke(formats.get(), u"Add", {O(b.ctl.get())}).hr, DISP_E_TYPEMISMATCH);
}

TEST(NumberFormats, RemoveShiftsLaterIdsAndIgnoresBadIndices) {
  Book b;
  auto formats = b.table(u"NumberFormats");
  // Removing id 0 moves "0" down from id 1, so ids a caller kept from before now name other
  // formats.
  invoke(formats.get(), u"Remove", {I(0)});
  EXPECT_EQ(invoke(formats.get(), u"Item", {I(0)}).asString(), u"0");
  EXPECT_EQ(b.count(u"NumberFormats"), 175);
  // After the first removal the last id is 174, so 175 is the first one past the end. Only the
  // unchanged count is checked, not what the calls return.
  for (Variant bad : {I(175), I(-1), S(u"x"), O(b.ctl.get())})
    invoke(formats.get(), u"Remove", {bad});
  EXPECT_EQ(b.count(u"NumberFormats"), 175);
  invoke(formats.get(), u"Clear");
  EXPECT_EQ(b.count(u"NumberFormats"), 0);
  // With the list emptied there is nothing to find, and numbering starts again at 0.
  EXPECT_EQ(invoke(formats.get(), u"Add", {S(u"General")}).asInt(), 0);
}

TEST(NumberFormats, EnumeratorDeliversStringsInIdOrder) {
  Book b;
  auto formats = b.table(u"NumberFormats");
  // The call's result is a temporary that ends with this statement; the Ref keeps the enumerator
  // for the lines below.
  Ref<IUnknown> unknown(
      invokeId(formats.get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET).result.get().punkVal);
  IEnumVARIANT* e = nullptr;
  ASSERT_EQ(unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&e)), S_OK);
  VARIANT got[3];
  ULONG fetched = 0;
  ASSERT_EQ(e->Next(3, got, &fetched), S_OK);
  const std::u16string_view expected[] = {u"General", u"0", u"0.00"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(got[i].vt, VT_BSTR);
    EXPECT_EQ(std::u16string_view(got[i].bstrVal, SysStringLen(got[i].bstrVal)), expected[i]);
    // Next hands over ownership of each string, so the caller has to clear every VARIANT.
    VariantClear(&got[i]);
  }
  // The clone starts where the original stands. Three strings were taken, so its next one is id 3,
  // "#,##0".
  IEnumVARIANT* copy = nullptr;
  ASSERT_EQ(e->Clone(&copy), S_OK);
  e->Release();
  invoke(formats.get(), u"Clear");
  VARIANT next;
  // A null count pointer is allowed only when a single element is asked for.
  ASSERT_EQ(copy->Next(1, &next, nullptr), S_OK);  // the clone holds its own copy
  EXPECT_EQ(std::u16string_view(next.bstrVal, SysStringLen(next.bstrVal)), u"#,##0");
  VariantClear(&next);
  copy->Release();
}

TEST(NumberFormats, SetByIdGrowsTheListWithEmptyStrings) {
  Ref<CNumberFormats> formats = make<CNumberFormats>();
  formats->loadDefaults();
  // Id 164 already exists among the 176 places, so the string is replaced and the size stays.
  formats->setById(164, u"0.0");
  EXPECT_EQ(formats->size(), 176u);
  EXPECT_EQ(formats->at(164), u"0.0");
  // Id 200 is past the end: the list grows to 201 strings, with 176 to 199 filled in empty.
  formats->setById(200, u"#");
  EXPECT_EQ(formats->size(), 201u);
  EXPECT_EQ(formats->at(199), u"");
  EXPECT_EQ(formats->at(200), u"#");
  // Reading past the end gives an empty string and, unlike setById, doesn't grow the list.
  EXPECT_EQ(formats->at(500), u"");
  EXPECT_EQ(formats->append(u"0.0"), 201);  // no search
}

// A read starts from assumed strings; a FORMAT record, Add or append defines the string of
// its id, and Remove moves the marks with the strings.
TEST(NumberFormats, RemembersWhichStringsTheWorkbookDefined) {
  Ref<CNumberFormats> formats = make<CNumberFormats>();
  formats->loadDefaults();
  EXPECT_TRUE(formats->isDefined(5));
  // The texts are the same as after loadDefaults; only the marks differ.
  formats->loadAssumedDefaults();
  EXPECT_EQ(formats->at(5), CNumberFormats::defaultFormat(5));
  EXPECT_FALSE(formats->isDefined(5));
  formats->setById(6, u"0.0");
  // This grows the list to 181 strings. The filler at 179 is not defined, and neither is 181,
  // which lies outside.
  formats->setById(180, u"#");
  EXPECT_TRUE(formats->isDefined(6));
  EXPECT_FALSE(formats->isDefined(179));
  EXPECT_TRUE(formats->isDefined(180));
  EXPECT_FALSE(formats->isDefined(181));
  // Everything above 5 moves down by one with its mark: 6 to 5 and 180 to 179. Id 6 now holds the
  // former 7, which is still assumed.
  formats->Remove(automation::Variant::fromInt32(5));
  EXPECT_TRUE(formats->isDefined(5));  // the former 6
  EXPECT_TRUE(formats->isDefined(179));
  int32_t added = formats->Add(automation::Variant::fromString(u"0.000"));
  EXPECT_TRUE(formats->isDefined(size_t(added)));
  EXPECT_TRUE(formats->needsRecord(size_t(added)));
  EXPECT_FALSE(formats->needsRecord(6));  // assumed
  // A defined string may still need no record; from here on the id and the text decide.
  formats->setById(14, u"m/d/yy");
  EXPECT_FALSE(formats->needsRecord(14));  // known to every reader
  // The removal left the former 16 at this id, so the default text of 15 has to be put back first.
  formats->setById(15, CNumberFormats::defaultFormat(15).data());
  EXPECT_FALSE(formats->needsRecord(15));  // the locale's form of the same format
  formats->setById(16, u"0.0%");
  EXPECT_TRUE(formats->needsRecord(16));  // another meaning (a BIFF2-BIFF4 list's)
  formats->setById(30, u"");
  EXPECT_FALSE(formats->needsRecord(30));  // empty
}

}  // namespace
}  // namespace kelda::test
