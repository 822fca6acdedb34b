#pragma once
// The behaviour every collection of the model shares: an ordered array of
// elements held by value, reached by zero-based position or by string key, and an
// embedded enumerator with one shared cursor.
//
// Derived is the concrete collection (CRTP); Element its element class, which
// provides Key()/SetKey() (unless the collection has no keys), an equality
// operator== (the fields that take part in Add's search) and clone().
//
// Elements are reference-counted: an element removed from the collection lives on,
// detached, while a host still holds it.
#include <cstdint>
#include <string>
#include <vector>

#include "kelda/platform/automation/dispatch_table.h"
#include "kelda/platform/automation/enumerator.h"
#include "kelda/platform/automation/object.h"
#include "kelda/platform/automation/variant.h"

namespace kelda {

using automation::Variant;

template <class Derived, class Element, bool Keyed = true>
class KeyedCollection : public automation::Object, public automation::EnumSource {
 public:
  // ---- automation members ----
  int32_t Count() const { return int32_t(items_.size()); }

  // The element at a position or (for a non-empty string) the first with that key;
  // null when there is none. Never raises.
  Element* Item(const Variant& index) const {
    int32_t position = resolve(index);
    return position < 0 ? nullptr : items_[size_t(position)].get();
  }

  // Find-or-append: stores the key into the argument (when given as a string, or
  // the empty key when left out), returns the position of the first equal element
  // or appends a copy. -1 for an argument of another class.
  int32_t Add(IDispatch* element, const Variant& key) {
    Element* arg = automation::objectAs<Element>(element);
    if (!arg) return -1;
    if constexpr (Keyed) {
      if (key.isMissing())
        arg->SetKey(std::u16string());
      else if (key.type() == VT_BSTR)
        arg->SetKey(automation::toString(key.get()));
    }
    return findOrAppend(*arg);
  }

  // Destroys the element at the index (position or key); a bad index is ignored.
  void Remove(const Variant& index) {
    if (automation::objectOf(index.get())) return;
    int32_t position = resolve(index);
    if (position >= 0) removeAt(size_t(position));
  }

  void Clear() {
    auto old = std::move(items_);
    items_.clear();
    for (auto& e : old) static_cast<Derived*>(this)->onRemoved(*e);
  }

  IUnknown* _NewEnum() {
    enum_.setCursor(0);
    return &enum_;
  }

  // ---- C++ API ----
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  Element* at(size_t position) const {
    return position < items_.size() ? items_[position].get() : nullptr;
  }
  const std::vector<Ref<Element>>& elements() const { return items_; }
  // Appends an element without searching (the reader's way); returns its position.
  int32_t append(Ref<Element> element) {
    items_.push_back(std::move(element));
    return int32_t(items_.size() - 1);
  }
  // Find-or-append of a copy of element, by the element's equality.
  int32_t findOrAppend(const Element& element) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (*items_[i] == element) return int32_t(i);
    return append(element.clone());
  }
  void removeAt(size_t position) {
    Ref<Element> removed = std::move(items_[position]);
    items_.erase(items_.begin() + std::ptrdiff_t(position));
    static_cast<Derived*>(this)->onRemoved(*removed);
  }

  // ---- enumeration ----
  int32_t enumCount() const override { return Count(); }
  Variant enumItem(int32_t position) override {
    return Variant::fromDispatch(items_[size_t(position)].get());
  }
  HRESULT enumClone(int32_t cursor, IEnumVARIANT** out) override {
    Ref<Derived> copy = make<Derived>();
    for (const auto& e : items_) copy->items_.push_back(e->clone());
    copy->enum_.setCursor(cursor);
    *out = &copy->enum_;
    copy.detach();  // the returned enumerator holds the copy's one reference
    return S_OK;
  }

  // The members every keyed collection answers to, for the derived class's table.
  static const automation::DispatchTable& commonMembers() {
    using namespace automation;
    static const DispatchTable table(IID_IDispatch, u"Collection",
                                     {
                                         readOnly<&Derived::Item>(DISPID_VALUE, u"Item"),
                                         readOnly<&Derived::Count>(1, u"Count"),
                                         method<&Derived::Add>(2, u"Add", 1),
                                         method<&Derived::Remove>(3, u"Remove"),
                                         method<&Derived::Clear>(4, u"Clear"),
                                         readOnly<&Derived::_NewEnum>(DISPID_NEWENUM, u"_NewEnum"),
                                     });
    return table;
  }

 protected:
  KeyedCollection() = default;
  explicit KeyedCollection(Object* owner) : Object(owner) {}

  // Called after an element left the collection (removed, cleared).
  void onRemoved(Element&) {}

  // Whether an element matches a string index (its key by default).
  bool matchesKey(const Element& e, std::u16string_view key) const {
    if constexpr (Keyed)
      return e.Key() == key;
    else
      return false;
  }

  // The position an index names, or -1.
  int32_t resolve(const Variant& index) const {
    const VARIANT& v = automation::deref(index.get());
    if (v.vt == VT_BSTR && SysStringLen(v.bstrVal) > 0) {
      auto key = automation::bstrView(v.bstrVal);
      for (size_t i = 0; i < items_.size(); ++i)
        if (static_cast<const Derived*>(this)->matchesKey(*items_[i], key)) return int32_t(i);
      return -1;
    }
    int32_t position;
    if (FAILED(automation::tryToInt32(v, position))) return -1;
    return position >= 0 && size_t(position) < items_.size() ? position : -1;
  }

  std::vector<Ref<Element>> items_;
  automation::Enumerator enum_{*this, *this};
};

}  // namespace kelda
