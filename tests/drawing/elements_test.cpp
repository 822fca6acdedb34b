// Hyperlink and Comment objects as a host makes them: every member by name and by
// DISPID, their defaults, and each member storing its own field.
#include <gtest/gtest.h>

#include <vector>

#include "kelda/platform/automation/bstr.h"
#include "tests/support/dispatch.h"

namespace kelda::test {
namespace {

// A table lists, for each class, its members with their DISPID, default and a test value, and the
// first two tests walk it on objects created by ProgID. One checks the untouched object, the other
// fills every member before reading any back. Adding a member to a class means adding a row here.
// The remaining tests cover the narrowing of Type and the IObjectSafety interface.
struct Member {
  const char16_t* name;
  DISPID id;
  Variant initial;   // the default of a new object, with its type
  Variant assigned;  // a value no other member of the class is given
};

struct ElementClass {
  const char16_t* progId;
  std::vector<Member> members;
};

// Type is the one number listed as a byte; the others use I(). No assigned value equals another in
// its class, so a mixed-up field shows.
const std::vector<ElementClass>& elementClasses() {
  static const std::vector<ElementClass> classes = {
      {u"Kelda.Hyperlink.NEW",
       {
           {u"Type", 0, Variant::fromUInt8(0), Variant::fromUInt8(3)},
           {u"FirstRow", 1, I(0), I(11)},
           {u"FirstCol", 2, I(0), I(12)},
           {u"LastRow", 3, I(0), I(13)},
           {u"LastCol", 4, I(0), I(14)},
           {u"Address", 5, S(u""), S(u"http://example.org/")},
           {u"SubAddress", 6, S(u""), S(u"Sheet2!A1")},
           {u"TargetFrame", 7, S(u""), S(u"_blank")},
           {u"TextToDisplay", 8, S(u""), S(u"Example")},
           {u"ScreenTip", 9, S(u""), S(u"Opens the site")},
       }},
      {u"Kelda.Comment",
       {
           {u"Text", 0, S(u""), S(u"Check this")},
           {u"Row", 1, I(0), I(4)},
           {u"Col", 2, I(0), I(2)},
           {u"Visible", 3, B(false), B(true)},
       }},
  };
  return classes;
}

TEST(AnnotationElements, MembersAnswerByNameAndDispidWithTheirDefaults) {
  for (const auto& cls : elementClasses()) {
    auto obj = create(cls.progId);
    ASSERT_TRUE(obj) << toUtf8(cls.progId);
    for (const auto& m : cls.members) {
      SCOPED_TRACE(toUtf8(m.name));
      EXPECT_EQ(idOf(obj.get(), m.name), m.id);
      EXPECT_EQ(invoke(obj.get(), m.name).result, m.initial);
      // Name and number must reach the same member, so both ways of reading have to give the same
      // default.
      EXPECT_EQ(invokeId(obj.get(), m.id, DISPATCH_PROPERTYGET).result, m.initial);
    }
  }
}

TEST(AnnotationElements, EachMemberStoresItsOwnField) {
  for (const auto& cls : elementClasses()) {
    auto obj = create(cls.progId);
    for (const auto& m : cls.members) ASSERT_TRUE(put(obj.get(), m.name, m.assigned).ok());
    // Reading starts only after every member is set. Checked one at a time, a setter that
    // overwrote an earlier member would go unnoticed.
    for (const auto& m : cls.members) EXPECT_EQ(invoke(obj.get(), m.name).result, m.assigned);
  }
}

TEST(AnnotationElements, HyperlinkTypeKeepsTheLowByte) {
  auto link = create(u"Kelda.Hyperlink.NEW");
  // 0x104 is 260, which does not fit a byte. Only 0x04 is kept, and the assignment is not expected
  // to clamp to 255.
  put(link.get(), u"Type", I(0x104));
  EXPECT_EQ(invoke(link.get(), u"Type").asInt(), 4);
}

TEST(AnnotationElements, HostCreatedElementsAnswerTheSafetyQuestion) {
  for (const auto& cls : elementClasses()) {
    auto obj = create(cls.progId);
    void* safety = nullptr;
    ASSERT_EQ(obj->QueryInterface(IID_IObjectSafety, &safety), S_OK) << toUtf8(cls.progId);
    // A successful QueryInterface adds a reference, which must be given back or the object would
    // never be freed.
    static_cast<IUnknown*>(safety)->Release();
  }
}

}  // namespace
}  // namespace kelda::test
