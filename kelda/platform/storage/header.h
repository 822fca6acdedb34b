#pragma once
// The 512-byte compound file header: parsed and checked before anything else is read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelda::storage {

struct Header {
  uint16_t majorVersion = 3;
  uint32_t sectorShift = 9;
  uint32_t fatSectorCount = 0;
  uint32_t firstDirectorySector = 0;
  uint32_t firstMiniFatSector = 0;
  uint32_t miniFatSectorCount = 0;
  uint32_t firstDifatSector = 0;
  uint32_t difatSectorCount = 0;
  uint32_t headerDifat[109] = {};

  uint32_t sectorSize() const { return 1u << sectorShift; }
};

// Checks the header at the start of `bytes` (signature, versions, sector shifts, cutoff).
// Returns nullopt with a one-sentence reason in `why` when the file cannot be read; tolerable
// oddities (byte order mark, directory sector count in version 3) go to `defects`.
std::optional<Header> parseHeader(std::string_view bytes, std::string& why,
                                  std::vector<std::string>& defects);

}  // namespace kelda::storage
