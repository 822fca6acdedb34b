#pragma once
// A picture file held open for reading from the moment it is added until the
// workbook is destroyed, so that writing copies the bytes of the file that was added.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kelda {

class ImageFile {
 public:
  // Opens an existing regular file for reading; nothing for a missing file, a
  // folder, a device or a pipe, or one that cannot be read.
  static std::optional<ImageFile> open(const std::u16string& path);

  ImageFile(ImageFile&& other) noexcept;
  ImageFile& operator=(ImageFile&&) = delete;
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;
  ~ImageFile();

  // The file's current size, asked of the file system at each call (0 on failure).
  uint64_t size() const;
  // Reads up to out.size() bytes from offset; returns how many were read (fewer
  // only at the end of the file or on a failure).
  size_t read(uint64_t offset, std::span<uint8_t> out) const;

 private:
  explicit ImageFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace kelda
