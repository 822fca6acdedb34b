#pragma once
// The one table from record number to handler. Each entry names the shortest data
// the handler's fixed fields need, per version family; a shorter record is
// malformed and is skipped like an unknown one.
#include <array>
#include <cstdint>

#include "kelda/biff/reader/record.h"

namespace kelda::biff {

class CXLSRead;

using Handler = void (*)(CXLSRead& reader, const Record& record);

// Version families for the minimum lengths: BIFF2, BIFF3-BIFF4, BIFF5-BIFF7, BIFF8.
inline int familyOf(int version) {
  return version <= 1 ? 0 : version <= 3 ? 1 : version <= 5 ? 2 : 3;
}

struct HandlerEntry {
  uint16_t number;
  uint8_t minLength[4];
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

}  // namespace kelda::biff
