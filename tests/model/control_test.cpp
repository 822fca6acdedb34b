// The control and its worksheets, driven through IDispatch as a host does.
#include <gtest/gtest.h>

#include "tests/support/dispatch.h"

namespace kelda::test {
namespace {

// The control is read straight after creation, without InitContent. Reading every setting as a
// double lets one table hold whole numbers, the fraction of MaxChange and the -1 that Automation
// uses for true.
TEST(Control, FreshControlHasTheResetDefaults) {
  auto ctl = create(u"Kelda.KeldaCtrl.2");
  struct Expect {
    std::u16string_view name;
    double value;
  } cases[] = {{u"FileFormat", 0},     {u"Calculation", 1},    {u"MaxIterations", 100},
               {u"MaxChange", 0.001},  {u"ReferenceStyle", 1}, {u"SaveLinkValues", -1},
               {u"DateSystem1904", 0}, {u"Iteration", 0},      {u"DisplayDrawingObjects", 0}};
  for (const auto& c : cases) {
    Call r = invoke(ctl.get(), c.name);
    ASSERT_TRUE(r.ok()) << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(r.asDouble(), c.value) << std::string(c.name.begin(), c.name.end());
  }
  EXPECT_EQ(invoke(invoke(ctl.get(), u"Worksheets").object().get(), u"Count").asInt(), 0);
  EXPECT_EQ(invoke(ctl.get(), u"FileName").asString(), u"");
}

TEST(Control, SettingsAreStoredAsAssigned) {
  auto ctl = create(u"Kelda.KeldaCtrl.2");
  // The higher bits are dropped on assignment: 262 - 256 = 6.
  ASSERT_TRUE(put(ctl.get(), u"FileFormat", I(262)).ok());
  EXPECT_EQ(invoke(ctl.get(), u"FileFormat").asInt(), 6);
  put(ctl.get(), u"FileName", S(u"keep.xls"));
  put(ctl.get(), u"UserName", S(u"abc"));
  EXPECT_EQ(invoke(ctl.get(), u"UserName").asString(), u"abc");
  EXPECT_EQ(invoke(ctl.get(), u"FileName").asString(), u"keep.xls");
  // A negative value comes back unchanged, so Calculation is not cut down the way FileFormat is.
  put(ctl.get(), u"Calculation", I(-4135));
  EXPECT_EQ(invoke(ctl.get(), u"Calculation").asInt(), -4135);
  // The text is converted to a number when it is assigned. Member names are matched without regard
  // to case, so the lowercase name finds the same property.
  put(ctl.get(), u"MaxChange", S(u"0.25"));
  EXPECT_EQ(invoke(ctl.get(), u"maxchange").asDouble(), 0.25);
}

// Putting to a read-only member fails as an exception: the HRESULT is DISP_E_EXCEPTION, and the
// reason is in the scode and description that come with it.
TEST(Control, ReadOnlyMembersRaiseSetNotSupported) {
  auto ctl = create(u"Kelda.KeldaCtrl.2");
  Call r = put(ctl.get(), u"Worksheets", I(1));
  EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(r.scode, CTL_E_SETNOTSUPPORTED);
  EXPECT_FALSE(r.description.empty());
  auto sheets = invoke(ctl.get(), u"Worksheets").object();
  // Worksheets.Count is the one writable Count.
  EXPECT_TRUE(put(sheets.get(), u"Count", I(2)).ok());
  // Setting Count to 2 has made the sheets, so there is an item at index 0, the first one.
  auto sheet = invoke(sheets.get(), u"Item", {I(0)}).object();
  EXPECT_EQ(put(sheet.get(), u"UsedFirstRow", I(1)).scode, CTL_E_SETNOTSUPPORTED);
}

TEST(Control, ArgumentsAreCheckedBeforeTheMemberRuns) {
  auto ctl = create(u"Kelda.KeldaCtrl.2");
  // An unknown name already fails at the lookup of its id, whereas the next line passes an unknown
  // id straight to the call and gets a different error.
  EXPECT_EQ(invoke(ctl.get(), u"NoSuchMember").hr, DISP_E_UNKNOWNNAME);
  EXPECT_EQ(invokeId(ctl.get(), 999, DISPATCH_METHOD).hr, DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(invoke(ctl.get(), u"GetSSTString").hr, DISP_E_BADPARAMCOUNT);
  Call r = invoke(ctl.get(), u"GetSSTString", {S(u"x")});
  EXPECT_EQ(r.hr, DISP_E_TYPEMISMATCH);
  // The index of the offending argument is reported with the type mismatch; the call has one
  // argument, so it is 0.
  EXPECT_EQ(r.argErr, 0u);
  // 1e12 is a number, so this is no type mismatch, but it is far above 2147483647, the largest
  // signed 32-bit integer.
  EXPECT_EQ(put(ctl.get(), u"MaxIterations", D(1e12)).hr, DISP_E_OVERFLOW);
}

// Indices are given in order of first addition, and a repeated string gets its old index back. The
// comparison is case-sensitive, so "a" is 0 and "A" is 2, and the empty string takes an entry of
// its own.
TEST(Control, SharedStringsAddFindsTheFirstEqualEntry) {
  auto ctl = create(u"Kelda.KeldaCtrl.2");
  EXPECT_EQ(invoke(ctl.get(), u"AddSSTString", {S(u"a")}).asInt(), 0);
  EXPECT_EQ(invoke(ctl.get(), u"AddSSTString", {S(u"b")}).asInt(), 1);
  EXPECT_EQ(invoke(ctl.get(), u"AddSSTString", {S(u"a")}).asInt(), 0);
  EXPECT_EQ(invoke(ctl.get(), u"AddSSTString", {S(u"A")}).asInt(), 2);
  EXPECT_EQ(invoke(ctl.get(), u"AddSSTString", {S(u"")}).asInt(), 3);
  EXPECT_EQ(invoke(ctl.get(), u"GetSSTString", {I(1)}).asString(), u"b");
  EXPECT_EQ(invoke(ctl.get(), u"GetSSTString", {I(-1)}).asString(), u"");
  // Four entries use the indices 0 to 3, so 4 is one past the end. An index outside the table
  // gives empty text and no error, which looks the same as the empty entry at 3.
  EXPECT_EQ(invoke(ctl.get(), u"GetSSTString", {I(4)}).asString(), u"");
  // Clearing the worksheets empties the table.
  invoke(invoke(ctl.get(), u"Worksheets").object().get(), u"Clear");
  EXPECT_EQ(invoke(ctl.get(), u"GetSSTString", {I(0)}).asString(), u"");
}

TEST(Control, ResetContentRestoresSettingsAndEmptiesSheets) {
  auto ctl = create(u"Kelda.KeldaCtrl.2");
  put(ctl.get(), u"MaxIterations", I(5));
  put(ctl.get(), u"FileName", S(u"x.xls"));
  // This reference is taken before the reset and asked again after it, so a collection the host
  // already holds must show the emptied state too.
  auto sheets = invoke(ctl.get(), u"Worksheets").object();
  put(sheets.get(), u"Count", I(3));
  invoke(ctl.get(), u"ResetContent");
  EXPECT_EQ(invoke(ctl.get(), u"MaxIterations").asInt(), 100);
  EXPECT_EQ(invoke(ctl.get(), u"FileName").asString(), u"");
  EXPECT_EQ(invoke(sheets.get(), u"Count").asInt(), 0);
}

TEST(Control, TypeInformationTellsPropertiesFromMethods) {
  auto ctl = create(u"Kelda.KeldaCtrl.2");
  ITypeInfo* info = nullptr;
  ASSERT_EQ(ctl->GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  bool sawPut = false, sawMethod = false;
  for (uint32_t i = 0; i < attr->cFuncs; ++i) {
    // The descriptions belong to the type information and go back through ReleaseFuncDesc and
    // ReleaseTypeAttr, the latter before info itself is released. The name is a BSTR that the
    // caller frees, so its text is copied first.
    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
    BSTR name = nullptr;
    uint32_t n = 0;
    info->GetNames(f->memid, &name, 1, &n);
    std::u16string text(name, SysStringLen(name));
    // A property's get and put are separate entries under one name, so the name alone does not
    // pick out the put, whose single parameter is the new value.
    if (text == u"FileName" && f->invkind == DISPATCH_PROPERTYPUT) {
      sawPut = true;
      EXPECT_EQ(f->cParams, 1);
      EXPECT_EQ(f->lprgelemdescParam[0].tdesc.vt, VT_BSTR);
    }
    if (text == u"GetSSTString") {
      sawMethod = true;
      EXPECT_EQ(f->invkind, DISPATCH_METHOD);
      EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_BSTR);
    }
    SysFreeString(name);
    info->ReleaseFuncDesc(f);
  }
  info->ReleaseTypeAttr(attr);
  info->Release();
  // Without these two flags the test would pass even if the loop never met either member.
  EXPECT_TRUE(sawPut);
  EXPECT_TRUE(sawMethod);
}

TEST(Control, ObjectSafetyAnswersForDispatchAndPersistence) {
  auto ctl = create(u"Kelda.KeldaCtrl.2");
  IObjectSafety* safety = nullptr;
  ASSERT_EQ(ctl->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&safety)), S_OK);
  uint32_t supported = 0, enabled = 0;
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
  // The options are bits: 3 is 1 and 2 together. IDispatch has bit 1 enabled and the persistence
  // interface bit 2.
  EXPECT_EQ(supported, 3u);
  EXPECT_EQ(enabled, 1u);
  const IID persistStream = {0x00000109, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(persistStream, &supported, &enabled), S_OK);
  EXPECT_EQ(enabled, 2u);
  EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_ITypeInfo, &supported, &enabled), E_NOINTERFACE);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 1, 1), S_OK);
  // Asking for both bits on IDispatch is refused, though bit 1 alone is accepted.
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 3, 3), E_FAIL);
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(persistStream, 2, 2), S_OK);
  // An empty mask asks for nothing, so this succeeds even for an interface that the getter answers
  // with E_NOINTERFACE.
  EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_ITypeInfo, 0, 0), S_OK);
  safety->Release();
}

}  // namespace
}  // namespace kelda::test
