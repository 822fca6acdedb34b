#pragma once
// Numbers of the compound file format shared by the reader, the writer and the tests, and
// little-endian loads and stores over byte strings.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kelda::storage {

inline constexpr char kSignature[8] = {'\xD0', '\xCF', '\x11', '\xE0',
                                       '\xA1', '\xB1', '\x1A', '\xE1'};
inline constexpr uint32_t kHeaderSize = 512;
inline constexpr uint32_t kHeaderDifatSlots = 109;
inline constexpr uint32_t kHeaderDifatOffset = 0x4C;
inline constexpr uint32_t kDirectoryEntrySize = 128;
inline constexpr uint32_t kMiniSectorShift = 6;
inline constexpr uint32_t kMiniSectorSize = 1u << kMiniSectorShift;
inline constexpr uint32_t kMiniStreamCutoff = 4096;

// Special sector numbers (FAT, mini FAT and DIFAT entries).
inline constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr uint32_t kDifatSector = 0xFFFFFFFC;
inline constexpr uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kFreeSector = 0xFFFFFFFF;
// Directory entry id meaning "no entry".
inline constexpr uint32_t kNoStream = 0xFFFFFFFF;

// Directory entry object types and colours.
inline constexpr uint8_t kTypeUnused = 0;
inline constexpr uint8_t kTypeStorage = 1;
inline constexpr uint8_t kTypeStream = 2;
inline constexpr uint8_t kTypeRoot = 5;
inline constexpr uint8_t kColourRed = 0;
inline constexpr uint8_t kColourBlack = 1;

// Field offsets inside a 128-byte directory entry.
namespace entry_field {
inline constexpr uint32_t kName = 0;
inline constexpr uint32_t kNameLength = 64;
inline constexpr uint32_t kType = 66;
inline constexpr uint32_t kColour = 67;
inline constexpr uint32_t kLeft = 68;
inline constexpr uint32_t kRight = 72;
inline constexpr uint32_t kChild = 76;
inline constexpr uint32_t kStartSector = 116;
inline constexpr uint32_t kSize = 120;
}  // namespace entry_field

// Loads and stores; the caller guarantees that offset + width lies inside the bytes.
inline uint16_t loadLe16(std::string_view bytes, size_t offset) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t loadLe32(std::string_view bytes, size_t offset) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t loadLe64(std::string_view bytes, size_t offset) {
  return loadLe32(bytes, offset) | (static_cast<uint64_t>(loadLe32(bytes, offset + 4)) << 32);
}
inline void storeLe16(std::string& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}
inline void storeLe32(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
inline void storeLe64(std::string& bytes, size_t offset, uint64_t value) {
  storeLe32(bytes, offset, static_cast<uint32_t>(value));
  storeLe32(bytes, offset + 4, static_cast<uint32_t>(value >> 32));
}

}  // namespace kelda::storage
