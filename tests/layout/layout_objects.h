#pragma once
// Reaching the layout objects of a new control and worksheet through Invoke.
#include <set>
#include <string>

#include "tests/support/dispatch.h"

namespace kelda::test {

// A control with one worksheet, and that worksheet as stored in the collection.
struct SheetFixture {
  Ref<IDispatch> ctl = create(u"Kelda.KeldaCtrl.2");
  Ref<IDispatch> sheets = invoke(ctl.get(), u"Worksheets").object();
  Ref<IDispatch> sheet = [this] {
    put(sheets.get(), u"Count", I(1));
    return invoke(sheets.get(), u"Item", {I(0)}).object();
  }();

  Ref<IDispatch> get(std::u16string_view member) const {
    return invoke(sheet.get(), member).object();
  }
};

// The member names the object's type information declares.
inline std::set<std::u16string> declaredNames(IDispatch* object) {
  std::set<std::u16string> names;
  ITypeInfo* info = nullptr;
  if (object->GetTypeInfo(0, 0, &info) != S_OK) return names;
  TYPEATTR* attr = nullptr;
  info->GetTypeAttr(&attr);
  for (uint32_t i = 0; i < attr->cFuncs; ++i) {
    FUNCDESC* f = nullptr;
    info->GetFuncDesc(i, &f);
    BSTR name = nullptr;
    uint32_t n = 0;
    info->GetNames(f->memid, &name, 1, &n);
    names.emplace(name, SysStringLen(name));
    SysFreeString(name);
    info->ReleaseFuncDesc(f);
  }
  info->ReleaseTypeAttr(attr);
  info->Release();
  return names;
}

}  // namespace kelda::test
