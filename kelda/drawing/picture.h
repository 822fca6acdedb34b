#pragma once
// A picture placed on a worksheet: its cell anchor (in the drawing anchor's field
// order and units: 1/1024 of the column's width, 1/256 of the row's height), the
// image store entry that holds its file, and its short name.
#include <cstdint>
#include <string>
#include <string_view>

namespace kelda {

struct Picture {
  uint16_t anchorFlags = 0;
  uint16_t leftCol = 0;
  uint16_t leftOffset = 0;
  uint16_t topRow = 0;
  uint16_t topOffset = 0;
  uint16_t rightCol = 0;
  uint16_t rightOffset = 0;
  uint16_t bottomRow = 0;
  uint16_t bottomOffset = 0;
  int32_t storeIndex = 0;  // 1-based index of the image store entry
  std::u16string name;     // from a file's path: at most 10 characters
};

// A picture's name from its file's path: the base name (after the last "\", "/"
// or ":") without its extension, cut to its first 10 characters.
std::u16string pictureName(std::u16string_view path);

}  // namespace kelda
