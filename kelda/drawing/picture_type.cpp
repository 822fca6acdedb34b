#include "kelda/drawing/picture_type.h"

#include <algorithm>
#include <initializer_list>

namespace kelda {
namespace {

uint32_t le16(std::span<const uint8_t> b, size_t at) {
  return b[at] | uint32_t(b[at + 1]) << 8;
}
uint32_t le32(std::span<const uint8_t> b, size_t at) {
  return le16(b, at) | le16(b, at + 2) << 16;
}

bool startsWith(std::span<const uint8_t> head, std::initializer_list<uint8_t> sig, size_t at = 0) {
  return head.size() >= at + sig.size() && std::equal(sig.begin(), sig.end(), head.begin() + at);
}

// An EMF header record: type 1, with the signature " EMF" at offset 40.
bool isEmf(std::span<const uint8_t> head) {
  return head.size() >= 44 && le32(head, 0) == 1 && startsWith(head, {' ', 'E', 'M', 'F'}, 40);
}

// A WMF: the placeable key, or a standard header (in memory or on disk, 9 words
// long, version 1 or 3).
bool isWmf(std::span<const uint8_t> head) {
  if (startsWith(head, {0xD7, 0xCD, 0xC6, 0x9A})) return true;
  if (head.size() < 6) return false;
  uint32_t type = le16(head, 0), words = le16(head, 2), version = le16(head, 4);
  return (type == 1 || type == 2) && words == 9 && (version == 0x0100 || version == 0x0300);
}

}  // namespace

BlipType pictureTypeOf(std::span<const uint8_t> head) {
  if (startsWith(head, {0xFF, 0xD8, 0xFF})) return msoblipJPEG;
  if (startsWith(head, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return msoblipPNG;
  if (startsWith(head, {'B', 'M'})) return msoblipDIB;
  if (isEmf(head)) return msoblipEMF;
  if (isWmf(head)) return msoblipWMF;
  return msoblipJPEG;
}

}  // namespace kelda
