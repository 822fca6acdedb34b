// A worksheet's Hyperlinks and Comments: collections without keys whose Add
// returns the position of an equal stored element or appends a copy.
#include <gtest/gtest.h>

#include <vector>

#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/dispatch.h"

namespace kelda::test {
namespace {

// Each test drives a worksheet's collections through IDispatch, as a script would, and mostly runs
// the same steps for both. The kinds() table supplies what differs: the collection's name, the
// class to create and field values for a base element and its near-copies. Sheet gives each round
// a new control with one worksheet, so positions and counts start from zero. The last test instead
// appends a C++ comment directly, to set an object id that the host-made comment is not given.
struct Field {
  const char16_t* name;
  Variant value;  // a value that differs from the base element's
};

// Tests rely on positions in these lists: base[1] must be a numeric field, and changed[0] must
// change the same field as base[0].
struct Kind {
  const char16_t* collection;  // the worksheet member
  const char16_t* progId;
  std::vector<Field> base;     // the fields of the base element
  std::vector<Field> changed;  // one near-copy per entry: the base with this field changed
};

// Several changed strings differ from the base only in case or by a trailing space, so a
// comparison that folds case or trims would find a false match. Text is listed twice for comments
// to cover both.
const std::vector<Kind>& kinds() {
  static const std::vector<Kind> table = {
      {u"Hyperlinks",
       u"Kelda.Hyperlink.NEW",
       {{u"Type", Variant::fromUInt8(1)},
        {u"FirstRow", I(1)},
        {u"FirstCol", I(2)},
        {u"LastRow", I(3)},
        {u"LastCol", I(4)},
        {u"Address", S(u"http://a/")},
        {u"SubAddress", S(u"s")},
        {u"TargetFrame", S(u"f")},
        {u"TextToDisplay", S(u"t")},
        {u"ScreenTip", S(u"tip")}},
       {{u"Type", Variant::fromUInt8(2)},
        {u"FirstRow", I(9)},
        {u"FirstCol", I(9)},
        {u"LastRow", I(9)},
        {u"LastCol", I(9)},
        {u"Address", S(u"http://A/")},
        {u"SubAddress", S(u"S")},
        {u"TargetFrame", S(u"F")},
        {u"TextToDisplay", S(u"T")},
        {u"ScreenTip", S(u"Tip")}}},
      {u"Comments",
       u"Kelda.Comment",
       {{u"Text", S(u"note")}, {u"Row", I(4)}, {u"Col", I(2)}},
       {{u"Text", S(u"Note")}, {u"Text", S(u"note ")}, {u"Row", I(5)}, {u"Col", I(3)}}},
  };
  return table;
}

struct Sheet {
  // Members are initialised in the order of declaration, so the control must stay above the
  // reference to the sheet it holds.
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
  CWorksheet& sheet = ctl->Worksheets()->appendNew(u"s");

  Ref<IDispatch> collection(const Kind& k) { return invoke(&sheet, k.collection).object(); }
  // Creates the element by its ProgID and fills it by member name, as a host would.
  static Ref<IDispatch> element(const Kind& k, const std::vector<Field>& fields) {
    auto e = create(k.progId);
    for (const auto& f : fields) put(e.get(), f.name, f.value);
    return e;
  }
  static int32_t add(IDispatch* coll, IDispatch* e) { return invoke(coll, u"Add", {O(e)}).asInt(); }
  static int32_t count(IDispatch* coll) { return invoke(coll, u"Count").asInt(); }
};

TEST(AnnotationCollections, MembersAnswerByNameAndDispid) {
  Sheet s;
  EXPECT_EQ(idOf(&s.sheet, u"Comments"), 17);
  EXPECT_EQ(idOf(&s.sheet, u"Hyperlinks"), 20);
  for (const auto& k : kinds()) {
    auto coll = s.collection(k);
    ASSERT_TRUE(coll);
    const std::pair<const char16_t*, DISPID> members[] = {
        {u"Item", 0},   {u"Count", 1}, {u"Add", 2},
        {u"Remove", 3}, {u"Clear", 4}, {u"_NewEnum", DISPID_NEWENUM}};
    for (auto [name, id] : members) EXPECT_EQ(idOf(coll.get(), name), id);
    // Dispid 1 is Count, and a new sheet's collection must be empty. This also shows that the call
    // works by number and not only by name.
    EXPECT_EQ(invokeId(coll.get(), 1, DISPATCH_PROPERTYGET).asInt(), 0);
    // The worksheet hands out its own collection, not a copy.
    EXPECT_EQ(s.collection(k).get(), coll.get());
    Call r = put(coll.get(), u"Count", I(3));
    // Count is read-only, so assigning it must fail with this specific error.
    EXPECT_EQ(r.scode, CTL_E_SETNOTSUPPORTED);
  }
}

TEST(AnnotationCollections, AddFindsEqualElementsByEveryField) {
  for (const auto& k : kinds()) {
    Sheet s;
    auto coll = s.collection(k);
    auto base = Sheet::element(k, k.base);
    EXPECT_EQ(Sheet::add(coll.get(), base.get()), 0);
    // A second, separate object with equal fields must be found at position 0, so equality rests
    // on the fields and not on identity.
    EXPECT_EQ(Sheet::add(coll.get(), Sheet::element(k, k.base).get()), 0);
    EXPECT_EQ(Sheet::count(coll.get()), 1);
    // The next position a new element should get. Hyperlinks have ten changed fields, which land
    // at 1 to 10 and give a final count of 11; comments have four, giving 5.
    int32_t expected = 1;
    for (const auto& f : k.changed) {
      SCOPED_TRACE(toUtf8(f.name));
      auto near = Sheet::element(k, k.base);
      put(near.get(), f.name, f.value);
      // The increment takes effect after the comparison value is taken. Each near-copy must also
      // differ from all earlier ones, otherwise Add would return an old position.
      EXPECT_EQ(Sheet::add(coll.get(), near.get()), expected++);
    }
    EXPECT_EQ(Sheet::count(coll.get()), expected);
  }
}

TEST(AnnotationCollections, AddStoresACopyAndRejectsOtherClasses) {
  for (const auto& k : kinds()) {
    Sheet s;
    auto coll = s.collection(k);
    auto host = Sheet::element(k, k.base);
    Sheet::add(coll.get(), host.get());
    auto stored = invoke(coll.get(), u"Item", {I(0)}).object();
    ASSERT_TRUE(stored);
    EXPECT_NE(stored.get(), host.get());
    // Changing the host's object does not reach the stored one; changing the view does.
    put(host.get(), k.changed[0].name, k.changed[0].value);
    // The host's object was changed in the field that base[0] names, so the stored element still
    // shows the base value only if it is a copy.
    EXPECT_EQ(invoke(stored.get(), k.base[0].name).result, k.base[0].value);
    put(stored.get(), k.changed[0].name, k.changed[0].value);
    // The item is fetched a second time to show that the change went into the collection and not
    // just into the first object handed out.
    auto again = invoke(coll.get(), u"Item", {I(0)}).object();
    EXPECT_EQ(invoke(again.get(), k.changed[0].name).result, k.changed[0].value);

    auto worksheet = create(u"Kelda.Worksheet");
    // An object of another class, a number and a string are all refused with -1 and no error, and
    // the count stays at 1.
    EXPECT_EQ(Sheet::add(coll.get(), worksheet.get()), -1);
    EXPECT_EQ(invoke(coll.get(), u"Add", {I(0)}).asInt(), -1);
    EXPECT_EQ(invoke(coll.get(), u"Add", {S(u"x")}).asInt(), -1);
    EXPECT_EQ(Sheet::count(coll.get()), 1);
  }
  // A hyperlink is not a comment, nor the other way round.
  Sheet s;
  auto links = s.collection(kinds()[0]);
  auto comments = s.collection(kinds()[1]);
  EXPECT_EQ(Sheet::add(links.get(), create(u"Kelda.Comment").get()), -1);
  EXPECT_EQ(Sheet::add(comments.get(), create(u"Kelda.Hyperlink.NEW").get()), -1);
}

TEST(AnnotationCollections, StringIndexesNameNothing) {
  for (const auto& k : kinds()) {
    Sheet s;
    auto coll = s.collection(k);
    for (int i = 0; i < 3; ++i) {
      auto e = Sheet::element(k, k.base);
      // The three elements get 100, 101 and 102, so a value read back tells which position it came
      // from.
      put(e.get(), k.base[1].name, I(100 + i));  // a numeric field tells them apart
      Sheet::add(coll.get(), e.get());
    }
    auto at = [&](Variant index) -> Variant {
      auto e = invoke(coll.get(), u"Item", {std::move(index)}).object();
      return e ? invoke(e.get(), k.base[1].name).result : S(u"<none>");
    };
    // A string is not turned into a number: "1" finds nothing although position 1 exists.
    EXPECT_EQ(at(S(u"1")), S(u"<none>"));
    EXPECT_EQ(at(S(u"")), S(u"<none>"));
    EXPECT_EQ(at(S(u"note")), S(u"<none>"));
    EXPECT_EQ(at(I(1)), I(101));
    // A fractional index is rounded, not cut off: 1.6 becomes 2, the element with 102.
    EXPECT_EQ(at(D(1.6)), I(102));
    EXPECT_EQ(at(I(3)), S(u"<none>"));
    EXPECT_EQ(at(I(-1)), S(u"<none>"));

    // None of these four names an element: two strings, an object and 3, which is one past the
    // end. Remove must ignore them and leave the count at 3.
    invoke(coll.get(), u"Remove", {S(u"1")});
    invoke(coll.get(), u"Remove", {S(u"")});
    invoke(coll.get(), u"Remove", {O(s.ctl.get())});
    invoke(coll.get(), u"Remove", {I(3)});
    EXPECT_EQ(Sheet::count(coll.get()), 3);
    // Removing position 1 takes out 101 and closes the gap, so 102 moves from position 2 to 1.
    invoke(coll.get(), u"Remove", {D(1.0)});
    EXPECT_EQ(Sheet::count(coll.get()), 2);
    EXPECT_EQ(at(I(1)), I(102));
    invoke(coll.get(), u"Clear");
    EXPECT_EQ(Sheet::count(coll.get()), 0);
  }
}

TEST(AnnotationCollections, ClonedEnumeratorDeliversCopies) {
  for (const auto& k : kinds()) {
    Sheet s;
    auto coll = s.collection(k);
    Sheet::add(coll.get(), Sheet::element(k, k.base).get());
    Call r = invokeId(coll.get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET);
    void* e = nullptr;
    IUnknown* u = automation::objectOf(r.result.get());
    ASSERT_TRUE(u && SUCCEEDED(u->QueryInterface(IID_IEnumVARIANT, &e)));
    // QueryInterface has already added a reference. adopt takes it over without adding another,
    // which would leak the enumerator; the clone below is handled the same way.
    auto en = Ref<IEnumVARIANT>::adopt(static_cast<IEnumVARIANT*>(e));
    IEnumVARIANT* clone = nullptr;
    ASSERT_EQ(en->Clone(&clone), S_OK);
    auto cl = Ref<IEnumVARIANT>::adopt(clone);
    VARIANT v;
    // The fetched count may be null only because a single element is requested.
    ASSERT_EQ(cl->Next(1, &v, nullptr), S_OK);
    auto stored = invoke(coll.get(), u"Item", {I(0)}).object();
    EXPECT_NE(v.pdispVal, stored.get());
    EXPECT_EQ(invoke(v.pdispVal, k.base[0].name).result, k.base[0].value);
    // Releases the reference to the copied element that Next stored in the VARIANT.
    VariantClear(&v);
  }
}

TEST(AnnotationCollections, CommentsReadFromANoteDifferByObjectId) {
  Sheet s;
  auto read = make<CComment>(u"note", 4, 2);
  read->setObjectId(7);
  // append puts this very object into the collection, so findByObjectId can later be expected to
  // return the same pointer.
  s.sheet.comments().append(read);
  auto host = create(u"Kelda.Comment");
  put(host.get(), u"Text", S(u"note"));
  put(host.get(), u"Row", I(4));
  put(host.get(), u"Col", I(2));
  // The text, row and column match, yet Add returns 1 and not 0, because the stored comment has
  // object id 7 and the new one has 0.
  EXPECT_EQ(Sheet::add(s.sheet.Comments(), host.get()), 1);
  EXPECT_EQ(s.sheet.comments().findByObjectId(7), read.get());
  // Id 0 is looked up like any other value and finds the host-made comment at position 1; an id
  // that no comment has gives null.
  EXPECT_EQ(s.sheet.comments().findByObjectId(0), s.sheet.comments().at(1));
  EXPECT_EQ(s.sheet.comments().findByObjectId(8), nullptr);
}

}  // namespace
}  // namespace kelda::test
