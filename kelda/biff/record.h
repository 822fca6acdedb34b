#pragma once
// One record of the workbook stream as a handler sees it: its number, the data length its
// header declares, where its header began and its data (what the stream holds of it). Every
// read is bounded by the data: a field the record does not hold reads as zero, as if the
// record were followed by zero bytes.
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace kelda::biff {

static_assert(std::endian::native == std::endian::little, "fields are loaded as they lie");

struct Record {
  uint16_t number = 0;
  uint16_t length = 0;  // the data length in the header (more than data holds when cut short)
  uint32_t offset = 0;  // stream position of the record's header
  std::span<const uint8_t> data;

  size_t size() const { return data.size(); }
  uint8_t u8(size_t at) const { return at < data.size() ? data[at] : 0; }
  uint16_t u16(size_t at) const {
    return whole<uint16_t>(at) ? load<uint16_t>(at) : uint16_t(u8(at) | u8(at + 1) << 8);
  }
  int16_t i16(size_t at) const { return int16_t(u16(at)); }
  uint32_t u32(size_t at) const {
    return whole<uint32_t>(at) ? load<uint32_t>(at)
                               : uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16;
  }
  uint64_t u64(size_t at) const {
    return whole<uint64_t>(at) ? load<uint64_t>(at)
                               : uint64_t(u32(at)) | uint64_t(u32(at + 4)) << 32;
  }
  double f64(size_t at) const {
    uint64_t bits = u64(at);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  // The data from an offset on (empty when the offset is past the end).
  std::span<const uint8_t> from(size_t at) const {
    return at < data.size() ? data.subspan(at) : std::span<const uint8_t>();
  }
  // Up to `count` bytes from an offset: as many as the data holds.
  std::span<const uint8_t> bytes(size_t at, size_t count) const {
    auto rest = from(at);
    return rest.first(count < rest.size() ? count : rest.size());
  }

 private:
  // A field the data holds all of is loaded in one go (fields are little-endian, as the host).
  template <class T>
  bool whole(size_t at) const {
    return at <= data.size() && data.size() - at >= sizeof(T);
  }
  template <class T>
  T load(size_t at) const {
    T v;
    std::memcpy(&v, data.data() + at, sizeof v);
    return v;
  }
};

}  // namespace kelda::biff
