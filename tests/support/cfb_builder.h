#pragma once
// Lays out compound files for tests, independently of the library's writer: several streams
// and storages in the root, version 3 or 4, mini stream and DIFAT as the sizes need. The result
// says where every structure went, so a test can break any field before parsing.
#include <cstdint>
#include <string>
#include <vector>

namespace kelda::test {

struct CfbImage {
  std::string bytes;
  uint32_t sectorSize = 512;
  std::vector<uint32_t> fatSectors, difatSectors, directorySectors, miniFatSectors,
      miniStreamSectors;
  // Per added entry (directory id - 1): its sectors, or its mini sectors for small streams.
  std::vector<std::vector<uint32_t>> entrySectors;

  size_t sectorAt(uint32_t sector) const { return size_t{sector + 1} * sectorSize; }
  // Offset of the FAT entry for `sector`.
  size_t fatEntryAt(uint32_t sector) const;
  // Offset of the mini FAT entry for mini sector `mini`.
  size_t miniFatEntryAt(uint32_t mini) const;
  // Offset of directory entry `id` (0 is the root; added entries follow in order).
  size_t entryAt(uint32_t id) const;

  void put16(size_t at, uint16_t value);
  void put32(size_t at, uint32_t value);
  void put64(size_t at, uint64_t value);
};

class CfbBuilder {
 public:
  explicit CfbBuilder(uint16_t majorVersion = 3) : majorVersion_(majorVersion) {}
  // A stream in the root; under 4096 bytes it goes into the mini stream.
  CfbBuilder& stream(std::u16string name, std::string data);
  // An empty storage in the root.
  CfbBuilder& storage(std::u16string name);
  // Lays the file out. The root's children form a balanced tree in the directory's order
  // (shorter names first, then by upper-cased code units), all black.
  CfbImage build() const;

 private:
  struct Entry {
    std::u16string name;
    std::string data;
    bool isStorage;
  };
  uint16_t majorVersion_;
  std::vector<Entry> entries_;
};

}  // namespace kelda::test
