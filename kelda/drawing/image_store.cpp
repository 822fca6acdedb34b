#include "kelda/drawing/image_store.h"

namespace kelda {

ImageEntry* CImageStore::add(const std::u16string& fileName) {
  for (ImageEntry& entry : entries_)
    if (entry.fileName() == fileName) return &entry;
  std::optional<ImageFile> file = ImageFile::open(fileName);
  if (!file) return nullptr;
  std::array<uint8_t, kPictureSignatureSize> head{};
  size_t got = file->read(0, head);
  BlipType type = pictureTypeOf(std::span<const uint8_t>(head.data(), got));
  return &entries_.emplace_back(int32_t(entries_.size() + 1), fileName, std::move(*file), type);
}

}  // namespace kelda
