#pragma once
// The workbook's image store: the pictures used by the pictures of every sheet, in
// the order they were first added: picture files, each held open until the store
// goes, and the pictures of a read workbook, held in memory. Picture files are only
// ever added; neither clearing the worksheets nor resetting the workbook removes them.
// The pictures of a read workbook go when its sheets go (the worksheets cleared, which
// every read does first): nothing can use them then, and a later write would otherwise
// carry one workbook's pictures into another's file.
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "kelda/drawing/image_bytes.h"
#include "kelda/drawing/image_file.h"
#include "kelda/drawing/picture_type.h"

namespace kelda {

class ImageEntry {
 public:
  ImageEntry(int32_t index, std::u16string fileName, ImageFile file, BlipType pictureType)
      : pictureType_(pictureType),
        index_(index),
        fileName_(std::move(fileName)),
        source_(std::move(file)) {}
  ImageEntry(int32_t index, ImageBytes bytes, BlipType pictureType)
      : pictureType_(pictureType), index_(index), source_(std::move(bytes)) {}

  BlipType pictureType() const { return pictureType_; }
  // The 1-based number of the entry in the store.
  int32_t index() const { return index_; }
  void renumber(int32_t index) { index_ = index; }
  // How many pictures use the entry.
  uint32_t referenceCount() const { return referenceCount_; }
  void addReference() { ++referenceCount_; }
  // The path exactly as it was given; empty for a picture held in memory.
  const std::u16string& fileName() const { return fileName_; }
  // The 16-byte picture id written with the entry; all zero.
  const std::array<uint8_t, 16>& pictureId() const { return pictureId_; }
  // The picture file, or null for a picture held in memory.
  const ImageFile* file() const { return std::get_if<ImageFile>(&source_); }
  // The picture held in memory, or null for a picture file.
  const ImageBytes* memory() const { return std::get_if<ImageBytes>(&source_); }
  // The picture's bytes from its start: all the file yields now, or those in memory.
  std::string contents() const;

 private:
  BlipType pictureType_;
  int32_t index_;
  uint32_t referenceCount_ = 0;
  std::u16string fileName_;
  std::array<uint8_t, 16> pictureId_{};
  std::variant<ImageFile, ImageBytes> source_;
};

class CImageStore {
 public:
  // The entry whose path equals fileName exactly (letter case counting), or a new
  // one for the file, opened and its picture type read from its first bytes. Null
  // when the file cannot be opened as a regular file: nothing is registered then.
  // The pointer is valid until the next add.
  ImageEntry* add(const std::u16string& fileName);
  // A new entry for a picture held in memory (never found again by add). The
  // reference is valid until the next add.
  ImageEntry& add(ImageBytes bytes, BlipType pictureType);

  // Removes the pictures held in memory; the picture files stay, numbered anew in their
  // order (only when no picture is left that could name an entry by its number).
  void dropHeldPictures();

  // The entry of a 1-based index, or null.
  ImageEntry* at(int32_t index) {
    return index >= 1 && size_t(index) <= entries_.size() ? &entries_[size_t(index - 1)] : nullptr;
  }
  const std::vector<ImageEntry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<ImageEntry> entries_;
};

}  // namespace kelda
