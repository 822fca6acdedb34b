#pragma once
// Office Art drawing records, as the drawing group and the sheet drawings carry them:
// an 8-byte header (version in bits 0-3 and instance in bits 4-15, type, data length),
// then the data. The writer builds them in memory and hands the bytes to a BIFF record.
//
//   ArtBytes art;
//   art.header(0xF, 0, 0xF002, length);  // a container
//   art.u32(shapes).u32(lastShapeId);
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelda {
class CWorksheets;
class ImageEntry;
}  // namespace kelda

namespace kelda::biff {

class ArtBytes {
 public:
  ArtBytes& header(uint16_t version, uint16_t instance, uint16_t type, uint32_t length) {
    return u16(uint16_t((version & 0xF) | instance << 4)).u16(type).u32(length);
  }
  ArtBytes& u8(uint8_t v) { return raw(&v, 1); }
  ArtBytes& u16(uint16_t v) { return raw(&v, 2); }
  ArtBytes& u32(uint32_t v) { return raw(&v, 4); }
  ArtBytes& raw(const void* p, size_t n) {
    bytes_.append(static_cast<const char*>(p), n);
    return *this;
  }
  ArtBytes& zeros(size_t n) {
    bytes_.append(n, '\0');
    return *this;
  }
  ArtBytes& append(std::string_view more) { return raw(more.data(), more.size()); }

  size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The drawing of one sheet: its drawing id and the shape ids it owns. Shape ids come
// in clusters of 1024, the k-th cluster (1-based) owning k x 1024 ... k x 1024 + 1023;
// each sheet drawing takes the clusters after those of the drawings before it.
struct SheetDrawingIds {
  uint32_t drawingId = 0;     // 0: the sheet has no drawing
  uint32_t firstCluster = 0;  // 1-based
  uint32_t shapes = 0;        // the group shape and one per picture

  uint32_t clusters() const { return (shapes + 1023) / 1024; }
  // The id of shape n (0 the group shape, 1 + i picture i).
  uint32_t shapeId(uint32_t n) const { return (firstCluster + n / 1024) * 1024 + n % 1024; }
};

// One entry per worksheet, in collection order.
std::vector<SheetDrawingIds> planDrawings(const CWorksheets& sheets);

// ---- blips.cpp ----
// The blip store entry (FBSE) of an image store entry with its picture record
// embedded, from the file's bytes read now; `references` is the number of pictures
// that use it.
std::string blipStoreEntry(const ImageEntry& entry, uint32_t references);

}  // namespace kelda::biff
