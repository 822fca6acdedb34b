#pragma once
// The workbook's image store: the picture files used by the pictures of every
// sheet, in the order they were first added, each held open until the store goes.
// Entries are only ever added; neither clearing the worksheets nor resetting the
// workbook empties the store.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kelda/drawing/image_file.h"
#include "kelda/drawing/picture_type.h"

namespace kelda {

class ImageEntry {
 public:
  ImageEntry(int32_t index, std::u16string fileName, ImageFile file, BlipType pictureType)
      : pictureType_(pictureType),
        index_(index),
        fileName_(std::move(fileName)),
        file_(std::move(file)) {}

  BlipType pictureType() const { return pictureType_; }
  // The 1-based number of the entry in the store.
  int32_t index() const { return index_; }
  // How many pictures use the entry.
  uint32_t referenceCount() const { return referenceCount_; }
  void addReference() { ++referenceCount_; }
  // The path exactly as it was given.
  const std::u16string& fileName() const { return fileName_; }
  // The 16-byte picture id written with the entry; all zero.
  const std::array<uint8_t, 16>& pictureId() const { return pictureId_; }
  const ImageFile& file() const { return file_; }

 private:
  BlipType pictureType_;
  int32_t index_;
  uint32_t referenceCount_ = 0;
  std::u16string fileName_;
  std::array<uint8_t, 16> pictureId_{};
  ImageFile file_;
};

class CImageStore {
 public:
  // The entry whose path equals fileName exactly (letter case counting), or a new
  // one for the file, opened and its picture type read from its first bytes. Null
  // when the file cannot be opened as a regular file: nothing is registered then.
  // The pointer is valid until the next add.
  ImageEntry* add(const std::u16string& fileName);

  const std::vector<ImageEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<ImageEntry> entries_;
};

}  // namespace kelda
