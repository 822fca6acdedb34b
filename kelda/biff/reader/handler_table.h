#pragma once
// The one table from record number to handler. Each entry carries the shortest data the
// handler's fixed fields need, per version family, as the record catalogue gives it; a shorter
// record is malformed and is skipped (and said so in the read's diagnostics).
#include <array>
#include <cstdint>

#include "kelda/biff/record.h"
#include "kelda/biff/records.h"

namespace kelda::biff {

class CXLSRead;

using Handler = void (*)(CXLSRead& reader, const Record& record);

struct HandlerEntry {
  uint16_t number;
  uint8_t minLength[kFamilies];
  Handler handler;
};

// Every handled number is below this.
constexpr size_t kNumbers = 0x0900;
// Per record number, 1 + the index of its entry, or 0.
extern const std::array<uint8_t, kNumbers> kSlots;
extern const HandlerEntry* const kHandlerEntries;

// The handler entry of a record number, or null for a record that is skipped.
inline const HandlerEntry* findHandler(uint16_t number) {
  if (number >= kNumbers || kSlots[number] == 0) return nullptr;
  return &kHandlerEntries[kSlots[number] - 1];
}

// True for the records that hold cells (what a skipped one loses).
bool isCellRecord(uint16_t number);

}  // namespace kelda::biff
