#pragma once
// The workbook's number formats (NumberFormats): one ordered list of format
// strings, a string's position being its number-format id; an empty string marks
// an unused id. A new workbook holds the 59 built-in strings of a Simplified Chinese
// locale followed by empty places up to id 175.
//
// Item and Remove take a position only; Add takes a string and no key and finds or
// appends it; the enumerator delivers the strings.
//
// Each id also remembers whether the workbook defined its string (a FORMAT record of a
// file that was read, a string a host added, the defaults of a new workbook) or only
// assumes it (the built-in strings a read starts from, which the file may not define): a
// written file carries the defined ones and leaves the others to its reader.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kelda/platform/automation/dispatch_table.h"
#include "kelda/platform/automation/enumerator.h"
#include "kelda/platform/automation/object.h"

namespace kelda {

class CNumberFormats final : public automation::Object, public automation::EnumSource {
 public:
  // The ids of a new workbook: built-in strings and empty places, 0 to 175.
  static constexpr int32_t kDefaultCount = 176;

  CNumberFormats() = default;  // free-standing (a clone made by the enumerator)
  explicit CNumberFormats(automation::Object* owner) : Object(owner) {}

  // ---- automation members ----
  // The string of an id; the empty string outside the list or for an index that
  // does not convert.
  std::u16string Item(const automation::Variant& index) const;
  // The id of the first entry equal to the string (a missing string counts as
  // empty), else the string appended and its new id.
  int32_t Add(const automation::Variant& format);
  // Removes an id; later ids move down one. Anything out of range is ignored.
  void Remove(const automation::Variant& index);
  void Clear() {
    formats_.clear();
    defined_.clear();
  }
  int32_t Count() const { return int32_t(formats_.size()); }
  IUnknown* _NewEnum();

  // ---- C++ API ----
  size_t size() const { return formats_.size(); }
  // The string of an id; empty outside the list.
  std::u16string_view at(size_t id) const;
  const std::vector<std::u16string>& formats() const { return formats_; }
  // Appends a string without searching; returns its id.
  int32_t append(std::u16string format);
  // A FORMAT record's way: grows the list with empty strings up to id, then sets it.
  void setById(size_t id, std::u16string format);
  // Drops everything and loads the 176 default entries, all defined (a new workbook).
  void loadDefaults();
  // The same entries, only assumed: what a read of a file starts from before its FORMAT
  // records define any.
  void loadAssumedDefaults();
  // Whether the workbook defined the string of an id (false outside the list).
  bool isDefined(size_t id) const { return id < defined_.size() && defined_[id]; }
  // Whether every reader knows the string of an id without a FORMAT record (ids 0-4,
  // 9-22, 37-40 and 45-49): such an id keeps its built-in meaning.
  static bool isKnownToEveryReader(size_t id);
  // The string readers assume at such an id (empty for the other ids).
  static std::u16string_view readerAssumed(size_t id);
  // Whether a written file needs a FORMAT record for an id: a defined, non-empty string at
  // an id not every reader knows, or at a known id a string other than the built-in one.
  bool needsRecord(size_t id) const;
  // The string a new workbook holds at an id (empty for ids without one).
  static std::u16string_view defaultFormat(size_t id);

  // ---- enumeration ----
  int32_t enumCount() const override { return Count(); }
  automation::Variant enumItem(int32_t position) override;
  HRESULT enumClone(int32_t cursor, IEnumVARIANT** out) override;

  const automation::DispatchTable& dispatchTable() const override;

 private:
  // The id an index names, or -1.
  int32_t resolve(const automation::Variant& index) const;

  std::vector<std::u16string> formats_;
  std::vector<bool> defined_;  // by id, as long as formats_
  automation::Enumerator enum_{*this, *this};
};

}  // namespace kelda
