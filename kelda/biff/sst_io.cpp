#include "kelda/biff/sst_io.h"

#include <algorithm>
#include <string>

namespace kelda::biff {
namespace {

constexpr uint8_t kHighByte = 0x01;  // characters are UTF-16LE units
constexpr uint8_t kPhonetic = 0x04;  // a phonetic block follows the runs
constexpr uint8_t kRichText = 0x08;  // formatting runs follow the characters
constexpr size_t kStringHeader = 3;  // character count and option flags
constexpr size_t kRunBytes = 4;

// Reads one string at the cursor; false when the records end before it does.
bool readString(ContinuedData& cursor, std::u16string& text) {
  while (cursor.left() < kStringHeader) {
    if (!cursor.nextRecord()) return false;
  }
  const size_t count = cursor.u16();
  uint8_t flags = cursor.u8();
  size_t runs = 0;
  uint64_t phonetic = 0;
  if (flags & kRichText) {
    if (cursor.left() < 2) return false;
    runs = cursor.u16();
  }
  if (flags & kPhonetic) {
    if (cursor.left() < 4) return false;
    phonetic = cursor.u32();
  }

  text.clear();
  text.reserve(count);
  if (!cursor.chars(text, count, flags & kHighByte)) return false;
  // Formatting runs and the phonetic block are skipped, across records if need be.
  return cursor.skip(uint64_t(runs) * kRunBytes + phonetic);
}

}  // namespace

void readSST(RecordReader& in, const Record& record, CSST& sst) {
  sst.setTotalReferences(record.u32(0));
  const uint32_t unique = record.u32(4);
  ContinuedData cursor(in, record, 8);

  // Every string takes at least its 3-byte header and every character a byte, which bounds
  // what the bytes can hold: the table grows once, not by doubling.
  const size_t bytes = cursor.bytesAhead();
  sst.reserve(std::min<size_t>(unique, bytes / kStringHeader), bytes);
  std::u16string text;
  for (uint32_t i = 0; i < unique; ++i) {
    if (!readString(cursor, text)) {
      in.report(
          record, Severity::Warning,
          "holds " + std::to_string(i) + " whole strings, " + std::to_string(unique) + " declared",
          "the strings after them are missing");
      break;
    }
    sst.Append(text);
  }
}

}  // namespace kelda::biff
