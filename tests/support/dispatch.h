#pragma once
// Calling automation objects through IDispatch by name, as a late-bound host does.
//
//   Call c = invoke(ctl, u"Worksheets");                  // property get
//   put(sheet, u"Name", Variant::fromString(u"Data"));    // property put
//   Call r = invoke(coll, u"Item", {Variant::fromDouble(1.6)});
//   EXPECT_EQ(r.scode, CTL_E_SETNOTSUPPORTED);
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kelda/platform/automation/com.h"
#include "kelda/platform/automation/ref.h"
#include "kelda/platform/automation/variant.h"

namespace kelda::test {

using automation::Variant;

// The outcome of one Invoke.
struct Call {
  HRESULT hr = S_OK;
  SCODE scode = 0;             // EXCEPINFO.scode when hr is DISP_E_EXCEPTION
  std::u16string description;  // EXCEPINFO.bstrDescription
  uint32_t argErr = 0;
  Variant result;

  bool ok() const { return hr == S_OK; }
  // The result as an object (null when it holds none); the Ref adds a reference.
  Ref<IDispatch> object() const;
  int32_t asInt() const;
  double asDouble() const;
  bool asBool() const;
  std::u16string asString() const;
};

// The DISPID of a name, through GetIDsOfNames.
DISPID idOf(IDispatch* object, std::u16string_view name);

// Invoke with the given flags and arguments (in natural order).
Call invokeId(IDispatch* object, DISPID id, uint16_t flags, std::vector<Variant> args = {});
// A property get or method call by name (DISPATCH_METHOD | DISPATCH_PROPERTYGET).
Call invoke(IDispatch* object, std::u16string_view name, std::vector<Variant> args = {});
// A property put by name; index arguments come before the value.
Call put(IDispatch* object, std::u16string_view name, Variant value,
         std::vector<Variant> index = {});

// Shorthands for argument lists.
inline Variant I(int32_t v) {
  return Variant::fromInt32(v);
}
inline Variant D(double v) {
  return Variant::fromDouble(v);
}
inline Variant S(std::u16string_view v) {
  return Variant::fromString(v);
}
inline Variant B(bool v) {
  return Variant::fromBool(v);
}
inline Variant O(IDispatch* v) {
  return Variant::fromDispatch(v);
}

// A new object of a creatable class, made through the class factory of its ProgID.
Ref<IDispatch> create(std::u16string_view progId);

}  // namespace kelda::test
