#pragma once
// The blip type a picture file is stored as, told from the file's first bytes.
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelda {

// Office Art blip types of the picture formats a workbook can hold.
enum BlipType : uint32_t {
  msoblipEMF = 2,
  msoblipWMF = 3,
  msoblipPICT = 4,  // a Macintosh picture: only read from a workbook
  msoblipJPEG = 5,
  msoblipPNG = 6,
  msoblipDIB = 7,
};

// How many leading bytes pictureTypeOf looks at.
inline constexpr size_t kPictureSignatureSize = 44;

// JPEG, PNG, Windows bitmap, enhanced metafile or Windows metafile (placeable or
// standard) by their signatures; anything else, a short file included, is JPEG.
BlipType pictureTypeOf(std::span<const uint8_t> head);

}  // namespace kelda
