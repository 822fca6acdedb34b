/*
 * Derives a picture's short name from its path: "C:\pics\holiday.photo.png" gives "holiday.ph".
 */
#include "kelda/drawing/picture.h"

namespace kelda {

std::u16string pictureName(std::u16string_view path) {
  constexpr size_t kMaxLength = 10;
  size_t slash = path.find_last_of(u"\\/:");
  std::u16string_view base = slash == path.npos ? path : path.substr(slash + 1);
  // Without a dot, rfind returns npos and the whole base stays; ".png" gives an empty name.
  base = base.substr(0, base.rfind(u'.'));
  if (base.size() > kMaxLength) {
    size_t cut = kMaxLength;
    // Never keep half of a surrogate pair.
    if (base[cut - 1] >= 0xD800 && base[cut - 1] <= 0xDBFF) --cut;
    base = base.substr(0, cut);
  }
  return std::u16string(base);
}

}  // namespace kelda
