/*
 * Calls automation objects through IDispatch as a script would, by name and with Variant
 * arguments. invoke() and put() turn the name into an id and pass it to invokeId(), which packs
 * the arguments and gathers result, HRESULT and exception details into one Call. Failed calls are
 * reported in that Call, whereas create() throws.
 */
#include "tests/support/dispatch.h"

#include <stdexcept>

#include "kelda/platform/automation/bstr.h"

namespace kelda::test {

// Gives null both when the result holds no object and when the object lacks IDispatch.
// QueryInterface has already added a reference, so adopt() takes that one over.
Ref<IDispatch> Call::object() const {
  IUnknown* u = automation::objectOf(result.get());
  if (!u) return nullptr;
  void* p = nullptr;
  if (FAILED(u->QueryInterface(IID_IDispatch, &p))) return nullptr;
  return Ref<IDispatch>::adopt(static_cast<IDispatch*>(p));
}

int32_t Call::asInt() const {
  return automation::toInt32(result.get());
}
double Call::asDouble() const {
  return automation::toDouble(result.get());
}
bool Call::asBool() const {
  return automation::toBool(result.get());
}
std::u16string Call::asString() const {
  return automation::toString(result.get());
}

DISPID idOf(IDispatch* object, std::u16string_view name) {
  std::u16string text(name);
  OLECHAR* names[] = {text.data()};
  // Stays DISPID_UNKNOWN if the lookup writes no id, which is how invoke() notices an unknown
  // name.
  DISPID id = DISPID_UNKNOWN;
  object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  return id;
}

Call invokeId(IDispatch* object, DISPID id, uint16_t flags, std::vector<Variant> args) {
  // DISPPARAMS carries the arguments in reverse order.
  std::vector<VARIANT> raw;
  // These are shallow copies, so `args` must keep its values alive until Invoke returns.
  for (auto it = args.rbegin(); it != args.rend(); ++it) raw.push_back(it->get());
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{raw.data(), nullptr, uint32_t(raw.size()), 0};
  // A property put has to name its new value DISPID_PROPERTYPUT. Named arguments come first in the
  // array, which after the reversal is the last of `args`.
  if (flags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  Call call;
  EXCEPINFO excep{};
  VARIANT result;
  VariantInit(&result);
  call.hr = object->Invoke(id, IID_NULL, 0, flags, &params, &result, &excep, &call.argErr);
  call.result = Variant(result);
  VariantClear(&result);
  call.scode = excep.scode;
  call.description = std::u16string(automation::bstrView(excep.bstrDescription));
  // The caller of Invoke owns these strings. The description is copied above before its BSTR is
  // freed.
  SysFreeString(excep.bstrDescription);
  SysFreeString(excep.bstrSource);
  SysFreeString(excep.bstrHelpFile);
  return call;
}

Call invoke(IDispatch* object, std::u16string_view name, std::vector<Variant> args) {
  DISPID id = idOf(object, name);
  // `_NewEnum` goes on to Invoke even without an id from the lookup; other unknown names stop
  // here.
  if (id == DISPID_UNKNOWN && name != u"_NewEnum") {
    Call c;
    c.hr = DISP_E_UNKNOWNNAME;
    return c;
  }
  return invokeId(object, id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(args));
}

Call put(IDispatch* object, std::u16string_view name, Variant value, std::vector<Variant> index) {
  // The value goes after the indexes, where invokeId() expects the named argument.
  index.push_back(std::move(value));
  return invokeId(object, idOf(object, name), DISPATCH_PROPERTYPUT, std::move(index));
}

Ref<IDispatch> create(std::u16string_view progId) {
  std::u16string name(progId);
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(name.c_str(), &clsid))) throw std::runtime_error("unknown ProgID");
  void* factory = nullptr;
  if (FAILED(DllGetClassObject(&clsid, &IID_IClassFactory, &factory)))
    throw std::runtime_error("no class object");
  void* object = nullptr;
  HRESULT hr =
      static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, IID_IDispatch, &object);
  // Released before the result is checked, so the factory isn't leaked when creation fails.
  static_cast<IClassFactory*>(factory)->Release();
  if (FAILED(hr)) throw std::runtime_error("CreateInstance failed");
  return Ref<IDispatch>::adopt(static_cast<IDispatch*>(object));
}

}  // namespace kelda::test
