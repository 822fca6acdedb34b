/*
 * Keeps picture files and in-memory pictures in one vector and reads either kind back as bytes. An
 * entry's number is its position plus one, so both add overloads take it from the current size and
 * dropHeldPictures renumbers what it keeps.
 */
#include "kelda/drawing/image_store.h"

namespace kelda {

std::string ImageEntry::contents() const {
  if (const ImageBytes* held = memory()) return held->bytes();
  const ImageFile& f = std::get<ImageFile>(source_);
  std::string bytes;
  bytes.reserve(size_t(f.size()));
  constexpr size_t kChunk = 65536;
  for (;;) {
    // Only a short read ends the loop; size() just sets the reservation. A 70000-byte file gives
    // 65536, then 4464 bytes; one of exactly 65536 needs a second read that returns 0.
    size_t at = bytes.size();
    bytes.resize(at + kChunk);
    size_t n = f.read(at, {reinterpret_cast<uint8_t*>(bytes.data() + at), kChunk});
    bytes.resize(at + n);
    if (n < kChunk) return bytes;
  }
}

ImageEntry* CImageStore::add(const std::u16string& fileName) {
  for (ImageEntry& entry : entries_)
    if (entry.file() && entry.fileName() == fileName) return &entry;
  std::optional<ImageFile> file = ImageFile::open(fileName);
  if (!file) return nullptr;
  std::array<uint8_t, kPictureSignatureSize> head{};
  size_t got = file->read(0, head);
  // Only the bytes actually read are passed, so the zero padding of a short file is not matched.
  BlipType type = pictureTypeOf(std::span<const uint8_t>(head.data(), got));
  return &entries_.emplace_back(int32_t(entries_.size() + 1), fileName, std::move(*file), type);
}

void CImageStore::dropHeldPictures() {
  // Entries move but are not assigned (their file is not), so the kept ones go to a new list.
  std::vector<ImageEntry> kept;
  for (ImageEntry& e : entries_)
    if (!e.memory()) {
      kept.push_back(std::move(e));
      kept.back().renumber(int32_t(kept.size()));
    }
  entries_ = std::move(kept);
}

ImageEntry& CImageStore::add(ImageBytes bytes, BlipType pictureType) {
  return entries_.emplace_back(int32_t(entries_.size() + 1), std::move(bytes), pictureType);
}

}  // namespace kelda
