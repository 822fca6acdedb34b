/*
 * Maps ProgIDs to CLSIDs, hands out class factories and turns GUID text into its binary form. The
 * name table and the factory map are separate, each behind its own mutex, so unregistering a class
 * removes its name but leaves its factory usable. A factory runs the entry's creation function and
 * asks the new object for the interface the caller wants. The server lock count is an atomic
 * outside both mutexes.
 */
#include "kelda/platform/automation/class_registry.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "kelda/platform/automation/object.h"

namespace kelda::automation {
namespace {

std::atomic<long> gLocks{0};

// Lowers A-Z only, so the result does not depend on locale. Registering, unregistering and looking
// up must all fold the name this way, or their keys would not match.
std::u16string folded(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return out;
}

struct ProgIdTable {
  std::mutex lock;
  std::unordered_map<std::u16string, CLSID> byName;
};

ProgIdTable& progIds() {
  static ProgIdTable table;
  return table;
}

class Factory final : public IClassFactory {
 public:
  explicit Factory(CreateFn create) : create_(create) {}
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Constant counts: the factory map owns the object, so a caller's last Release must not delete
  // it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    IDispatch* object = nullptr;
    try {
      // No exception may cross into a C host, so whatever is thrown here becomes an HRESULT.
      object = create_();
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    HRESULT hr = object->QueryInterface(iid, out);
    // Drops the creation reference. On success the caller keeps the one QueryInterface added; on
    // failure this frees the object.
    object->Release();
    return hr;
  }
  HRESULT LockServer(int32_t lock) override {
    if (lock)
      ++gLocks;
    else if (gLocks > 0)
      --gLocks;
    return S_OK;
  }

 private:
  CreateFn create_;
};

int hexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

IClassFactory* classFactory(const ClassEntry& entry) {
  // One factory per creation function, made on first use and kept.
  // Kept for the life of the process, past static destruction: hosts may still
  // hold a factory then.
  static std::mutex lock;
  static auto& factories = *new std::unordered_map<CreateFn, std::unique_ptr<Factory>>();
  std::lock_guard guard(lock);
  // Entries with the same creation function share a factory. If making it throws, the null slot
  // stays and the next call tries again.
  auto& f = factories[entry.create];
  if (!f) f = std::make_unique<Factory>(entry.create);
  return f.get();
}

long serverLocks() {
  return gLocks.load();
}

void registerClasses(const ClassEntry* entries, size_t count) {
  auto& table = progIds();
  std::lock_guard guard(table.lock);
  // A ProgID registered again takes the later CLSID.
  for (size_t i = 0; i < count; ++i) table.byName[folded(entries[i].progId)] = entries[i].clsid;
}

void unregisterClasses(const ClassEntry* entries, size_t count) {
  auto& table = progIds();
  std::lock_guard guard(table.lock);
  for (size_t i = 0; i < count; ++i) table.byName.erase(folded(entries[i].progId));
}

bool lookupProgId(std::u16string_view progId, CLSID& clsid) {
  auto& table = progIds();
  std::lock_guard guard(table.lock);
  auto it = table.byName.find(folded(progId));
  if (it == table.byName.end()) return false;
  clsid = it->second;
  return true;
}

bool parseGuid(std::u16string_view text, GUID& out) {
  if (text.size() == 38 && text.front() == u'{' && text.back() == u'}') text = text.substr(1, 36);
  if (text.size() != 36) return false;
  static constexpr int kDash[] = {8, 13, 18, 23};
  for (int d : kDash)
    if (text[d] != u'-') return false;
  auto hex = [&](size_t at, size_t n, uint64_t& v) {
    v = 0;
    for (size_t k = 0; k < n; ++k) {
      int h = hexValue(text[at + k]);
      if (h < 0) return false;
      v = v << 4 | uint64_t(h);
    }
    return true;
  };
  uint64_t a, b, c, d, e;
  // All groups are parsed before the first write, so malformed text leaves out unchanged.
  if (!hex(0, 8, a) || !hex(9, 4, b) || !hex(14, 4, c) || !hex(19, 4, d) || !hex(24, 12, e))
    return false;
  out.Data1 = uint32_t(a);
  out.Data2 = uint16_t(b);
  out.Data3 = uint16_t(c);
  out.Data4[0] = uint8_t(d >> 8);
  out.Data4[1] = uint8_t(d);
  // Twelve digits fill 48 bits, taken from the top byte down: 000000000046 would be too long,
  // while 000000000046 puts 0x46 in Data4[7].
  for (int k = 0; k < 6; ++k) out.Data4[2 + k] = uint8_t(e >> (40 - 8 * k));
  return true;
}

}  // namespace kelda::automation
