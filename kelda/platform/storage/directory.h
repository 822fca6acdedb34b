#pragma once
// The directory: an array of 128-byte entries held in a FAT chain, whose storages list their
// children as a red-black tree of sibling links.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelda::storage {

struct RawDirectoryEntry {
  std::u16string name;
  uint8_t type = 0;
  uint8_t colour = 0;
  uint32_t left = 0;
  uint32_t right = 0;
  uint32_t child = 0;
  uint32_t startSector = 0;
  uint64_t size = 0;  // masked to 32 bits in version 3 files
};

// Decodes every whole entry in `bytes` (the directory chain's contents).
std::vector<RawDirectoryEntry> parseDirectoryEntries(std::string_view bytes, uint16_t majorVersion,
                                                     std::vector<std::string>& defects);

// The ids of `parent`'s children in tree order (an in-order walk of the sibling tree), with an
// explicit stack and a visited set. Returns nullopt with a reason in `why` when a link leaves
// the directory, points at the parent or at an entry already met; entries of types other than
// storage and stream are left out with a defect.
std::optional<std::vector<uint32_t>> childrenInTreeOrder(
    const std::vector<RawDirectoryEntry>& entries, uint32_t parent, std::string& why,
    std::vector<std::string>& defects);

}  // namespace kelda::storage
