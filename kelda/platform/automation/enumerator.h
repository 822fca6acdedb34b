#pragma once
// The enumerator embedded in a collection: one shared cursor, handed out by
// _NewEnum, reading the collection live. Its references go to the collection.
#include <cstdint>

#include "kelda/platform/automation/com.h"
#include "kelda/platform/automation/variant.h"

namespace kelda::automation {

class Object;

// What an enumerator walks over.
class EnumSource {
 public:
  virtual int32_t enumCount() const = 0;
  // The element at a position, as delivered by Next (a new reference).
  virtual Variant enumItem(int32_t position) = 0;
  // A new, free-standing copy of the collection whose enumerator starts at cursor;
  // E_OUTOFMEMORY where copying is not offered.
  virtual HRESULT enumClone(int32_t cursor, IEnumVARIANT** out) = 0;

 protected:
  ~EnumSource() = default;
};

class Enumerator final : public IEnumVARIANT {
 public:
  Enumerator(Object& owner, EnumSource& source) : owner_(owner), source_(source) {}
  Enumerator(const Enumerator&) = delete;
  Enumerator& operator=(const Enumerator&) = delete;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Next(ULONG count, VARIANT* out, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumVARIANT** out) override;

  int32_t cursor() const { return cursor_; }
  void setCursor(int32_t cursor) { cursor_ = cursor; }

 private:
  Object& owner_;
  EnumSource& source_;
  int32_t cursor_ = 0;
};

}  // namespace kelda::automation
