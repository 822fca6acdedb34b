#pragma once
// The file's bytes seen as numbered sectors. Sector n starts at (n + 1) << shift; the last
// sector may be cut short by the end of the file, and every access is bounded by the bytes held.
#include <algorithm>
#include <cstdint>
#include <string_view>

namespace kelda::storage {

class SectorFile {
 public:
  SectorFile(std::string_view bytes, uint32_t sectorShift) : bytes_(bytes), shift_(sectorShift) {
    uint64_t size = uint64_t{1} << shift_;
    uint64_t sectors = bytes.size() > size ? (bytes.size() - size + size - 1) >> shift_ : 0;
    count_ = static_cast<uint32_t>(std::min<uint64_t>(sectors, uint64_t{0xFFFFFFFA} + 1));
  }

  uint32_t count() const { return count_; }
  uint32_t sectorShift() const { return shift_; }
  uint32_t sectorSize() const { return 1u << shift_; }
  std::string_view bytes() const { return bytes_; }

  // File offset of sector n (n < count()).
  uint64_t offset(uint32_t n) const { return (uint64_t{n} + 1) << shift_; }
  // How many bytes of sector n (n < count()) the file holds: the sector size, or fewer for a
  // last sector cut short.
  uint32_t presentBytes(uint32_t n) const {
    return static_cast<uint32_t>(std::min<uint64_t>(sectorSize(), bytes_.size() - offset(n)));
  }
  std::string_view sector(uint32_t n) const { return bytes_.substr(offset(n), presentBytes(n)); }

 private:
  std::string_view bytes_;
  uint32_t shift_;
  uint32_t count_;
};

}  // namespace kelda::storage
