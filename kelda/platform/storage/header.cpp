/*
 * Turns the leading bytes of a file into a Header, or into a reason why they cannot be used. The
 * size check comes first because the loads after it read at fixed offsets inside those 512 bytes.
 * A mismatch that would change how sectors are read fills `why` and ends the parse at once, while
 * a milder one is noted in `defects` and the parse goes on, so `defects` may hold entries even
 * when nullopt is returned.
 */
#include "kelda/platform/storage/header.h"

#include <cstdio>

#include "kelda/platform/storage/format.h"

namespace kelda::storage {
namespace {

std::string hexBytes(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    // Room for a space, two hex digits and the terminating zero. `c` is unsigned so that a byte
    // such as 0xD0 prints as D0 and is not sign-extended.
    char piece[4];
    std::snprintf(piece, sizeof piece, "%s%02X", text.empty() ? "" : " ", c);
    text += piece;
  }
  return text;
}

}  // namespace

std::optional<Header> parseHeader(std::string_view bytes, std::string& why,
                                  std::vector<std::string>& defects) {
  if (bytes.size() < kHeaderSize) {
    why = "the file holds " + std::to_string(bytes.size()) +
          " bytes, fewer than the 512-byte compound file header";
    return std::nullopt;
  }
  if (bytes.substr(0, 8) != std::string_view(kSignature, 8)) {
    why = "the file starts with " + hexBytes(bytes.substr(0, 8)) +
          " instead of the compound file signature " + hexBytes({kSignature, 8});
    return std::nullopt;
  }
  Header header;
  header.majorVersion = loadLe16(bytes, 0x1A);
  if (header.majorVersion != 3 && header.majorVersion != 4) {
    why = "major version " + std::to_string(header.majorVersion) +
          " is not supported (expected 3 or 4)";
    return std::nullopt;
  }
  uint16_t byteOrder = loadLe16(bytes, 0x1C);
  if (byteOrder != 0xFFFE) {
    char found[8];
    std::snprintf(found, sizeof found, "0x%04X", byteOrder);
    defects.push_back(std::string("header: byte order mark ") + found + " (expected 0xFFFE)");
  }
  header.sectorShift = loadLe16(bytes, 0x1E);
  // 1 << 9 gives the 512-byte sectors of version 3, 1 << 12 the 4096-byte sectors of version 4.
  uint32_t expectedShift = header.majorVersion == 3 ? 9 : 12;
  if (header.sectorShift != expectedShift) {
    why = "sector shift " + std::to_string(header.sectorShift) + " is not valid for version " +
          std::to_string(header.majorVersion) + " (expected " + std::to_string(expectedShift) + ")";
    return std::nullopt;
  }
  uint16_t miniShift = loadLe16(bytes, 0x20);
  if (miniShift != kMiniSectorShift) {
    why = "mini sector shift " + std::to_string(miniShift) + " is not valid (expected 6)";
    return std::nullopt;
  }
  uint32_t cutoff = loadLe32(bytes, 0x38);
  if (cutoff != kMiniStreamCutoff) {
    why = "mini stream cutoff " + std::to_string(cutoff) + " is not valid (expected 4096)";
    return std::nullopt;
  }
  // Version 3 cannot fail here: its sector is the 512 bytes already checked for.
  if (bytes.size() < header.sectorSize()) {
    why = "a version 4 file needs a 4096-byte first sector but the file holds " +
          std::to_string(bytes.size()) + " bytes";
    return std::nullopt;
  }
  uint32_t directorySectorCount = loadLe32(bytes, 0x28);
  if (header.majorVersion == 3 && directorySectorCount != 0) {
    defects.push_back("header: directory sector count " + std::to_string(directorySectorCount) +
                      " in a version 3 file (expected 0); ignored");
  }
  // These counts and sector numbers are copied as the file states them; nothing here compares them
  // with the file's length.
  header.fatSectorCount = loadLe32(bytes, 0x2C);
  header.firstDirectorySector = loadLe32(bytes, 0x30);
  header.firstMiniFatSector = loadLe32(bytes, 0x3C);
  header.miniFatSectorCount = loadLe32(bytes, 0x40);
  header.firstDifatSector = loadLe32(bytes, 0x44);
  header.difatSectorCount = loadLe32(bytes, 0x48);
  for (uint32_t i = 0; i < kHeaderDifatSlots; ++i) {
    header.headerDifat[i] = loadLe32(bytes, kHeaderDifatOffset + 4 * i);
  }
  return header;
}

}  // namespace kelda::storage
