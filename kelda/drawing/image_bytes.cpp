/*
 * Copies a slice of an in-memory picture, clipped to the bytes that exist.
 */
#include "kelda/drawing/image_bytes.h"

#include <algorithm>
#include <cstring>

namespace kelda {

size_t ImageBytes::read(uint64_t offset, std::span<uint8_t> out) const {
  // Keeps the subtraction below from wrapping; with 10 bytes, offset 8 and room for 5, 2 are
  // copied.
  if (offset >= bytes_.size()) return 0;
  size_t n = std::min<uint64_t>(out.size(), bytes_.size() - offset);
  std::memcpy(out.data(), bytes_.data() + offset, n);
  return n;
}

}  // namespace kelda
