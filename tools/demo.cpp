#include "tools/demo.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/com.h"
#include "kelda/platform/automation/ref.h"
#include "kelda/platform/automation/variant.h"

namespace kelda::tools {
namespace {

using automation::Variant;

// A late-bound call by name, as a script host makes it; throws on failure.
Variant call(IDispatch* object, std::u16string name, uint16_t flags, std::vector<Variant> args = {}) {
  OLECHAR* names[] = {name.data()};
  DISPID id;
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id)))
    throw std::runtime_error("no member " + toUtf8(name));
  std::vector<VARIANT> reversed;
  for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(it->get());
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), flags == DISPATCH_PROPERTYPUT ? &putId : nullptr,
                    uint32_t(reversed.size()), flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO excep{};
  HRESULT hr = object->Invoke(id, IID_NULL, 0, flags, &params, &result, &excep, nullptr);
  std::string why = toUtf8(automation::bstrView(excep.bstrDescription));
  SysFreeString(excep.bstrDescription);
  SysFreeString(excep.bstrSource);
  if (FAILED(hr)) throw std::runtime_error(toUtf8(name) + " failed: " + why);
  Variant out(result);
  VariantClear(&result);
  return out;
}

Variant get(IDispatch* o, std::u16string name, std::vector<Variant> args = {}) {
  return call(o, std::move(name), DISPATCH_PROPERTYGET | DISPATCH_METHOD, std::move(args));
}
void set(IDispatch* o, std::u16string name, Variant value) {
  call(o, std::move(name), DISPATCH_PROPERTYPUT, {std::move(value)});
}
Ref<IDispatch> object(const Variant& v) {
  return Ref<IDispatch>(v.get().vt == VT_DISPATCH ? v.get().pdispVal : nullptr);
}

Ref<IDispatch> create(const char16_t* progId) {
  CLSID clsid;
  void* factory = nullptr;
  void* made = nullptr;
  if (FAILED(CLSIDFromProgID(progId, &clsid)) ||
      FAILED(DllGetClassObject(&clsid, &IID_IClassFactory, &factory)))
    throw std::runtime_error("class not available: " + toUtf8(progId));
  HRESULT hr = static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, IID_IDispatch, &made);
  static_cast<IClassFactory*>(factory)->Release();
  if (FAILED(hr)) throw std::runtime_error("cannot create " + toUtf8(progId));
  return Ref<IDispatch>::adopt(static_cast<IDispatch*>(made));
}

}  // namespace

int runDemo(const char*) {
  try {
    auto ctl = create(u"Kelda.KeldaCtrl.2");
    get(ctl.get(), u"InitContent");
    auto sheets = object(get(ctl.get(), u"Worksheets"));
    const char16_t* names[] = {u"Numbers", u"Texts"};
    for (const char16_t* name : names) {
      auto sheet = create(u"Kelda.Worksheet");
      set(sheet.get(), u"Name", Variant::fromString(name));
      get(sheets.get(), u"Add", {Variant::fromDispatch(sheet.get())});
    }
    // Fill the first sheet with numbers and the second with shared texts.
    for (int s = 0; s < 2; ++s) {
      auto sheet = object(get(sheets.get(), u"Item", {Variant::fromInt32(s)}));
      auto cells = object(get(sheet.get(), u"Cells"));
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c) {
          auto cell = create(u"Kelda.Cell.NEW");
          set(cell.get(), u"Row", Variant::fromInt32(r));
          set(cell.get(), u"Col", Variant::fromInt32(c));
          if (s == 0) {
            set(cell.get(), u"Type", Variant::fromInt32(3));
            set(cell.get(), u"Value", Variant::fromDouble(r * 10 + c + 0.5));
          } else {
            std::u16string text = u"text " + std::u16string(1, char16_t(u'A' + r)) +
                                  std::u16string(1, char16_t(u'1' + c));
            auto index = get(ctl.get(), u"AddSSTString", {Variant::fromString(text)});
            set(cell.get(), u"Type", Variant::fromInt32(4));
            set(cell.get(), u"Value", index);
          }
          get(cells.get(), u"Add", {Variant::fromDispatch(cell.get())});
        }
      }
      get(sheet.get(), u"CalcDimensions");
    }
    // Print what was made, read back through the same interface.
    int count = automation::toInt32(get(sheets.get(), u"Count").get());
    std::printf("workbook: %d worksheets\n", count);
    for (int s = 0; s < count; ++s) {
      auto sheet = object(get(sheets.get(), u"Item", {Variant::fromInt32(s)}));
      auto cells = object(get(sheet.get(), u"Cells"));
      std::printf("sheet %s: rows %d-%d, columns %d-%d\n",
                  toUtf8(automation::toString(get(sheet.get(), u"Name").get())).c_str(),
                  automation::toInt32(get(sheet.get(), u"UsedFirstRow").get()),
                  automation::toInt32(get(sheet.get(), u"UsedLastRow").get()),
                  automation::toInt32(get(sheet.get(), u"UsedFirstCol").get()),
                  automation::toInt32(get(sheet.get(), u"UsedLastCol").get()));
      for (int r = 0; r < 3; ++r) {
        std::string line = " ";
        for (int c = 0; c < 2; ++c) {
          auto cell = object(get(cells.get(), u"Item", {Variant::fromInt32(r), Variant::fromInt32(c)}));
          Variant value = get(cell.get(), u"Value");
          int type = automation::toInt32(get(cell.get(), u"Type").get());
          std::u16string shown = type == 4 ? automation::toString(get(ctl.get(), u"GetSSTString", {value}).get())
                                           : automation::toString(value.get());
          line += " " + toUtf8(shown);
        }
        std::printf("%s\n", line.c_str());
      }
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kelda: demo: %s\n", e.what());
    return 1;
  }
}

}  // namespace kelda::tools
