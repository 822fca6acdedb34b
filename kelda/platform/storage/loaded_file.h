#pragma once
// A regular file read whole into memory of its own, never mapped: a mapped file that another
// process shortens would fault the reader on the lost pages (a mapping would save W2's read
// about 20 ms of fresh memory). The bytes may be changed in place (a compound file gathers a
// stream's pieces there).
//
// Example:
//   kelda::storage::LoadedFile file;
//   if (int error = file.open("book.xls"); error != 0) return explain(error);
//   std::string_view bytes = file.bytes();
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kelda::storage {

// How a pipe or a device is read, as its size is not known beforehand: its first
// `probeLength` bytes are judged by `accepts` before more is read (what it refuses is held
// alone, for the caller to say why), and no more than `limit` bytes are read (EFBIG beyond).
struct StreamBounds {
  size_t probeLength = 0;
  std::function<bool(std::string_view first)> accepts;  // empty: any start
  uint64_t limit = UINT64_MAX;
};

class LoadedFile {
 public:
  LoadedFile() = default;
  LoadedFile(LoadedFile&& other) noexcept;
  LoadedFile& operator=(LoadedFile&& other) noexcept;
  LoadedFile(const LoadedFile&) = delete;
  LoadedFile& operator=(const LoadedFile&) = delete;
  ~LoadedFile();

  // Reads the file at `path` in place of what was held before. Returns 0, or an errno value
  // (EISDIR for a folder); nothing is held after a failure. A regular file that grows while it
  // is read is read to the size it had when opened; one that shrinks, to its new end. Anything
  // else that can be opened for reading (a pipe, a device) is read to its end within `bounds`.
  int open(const std::string& path, const StreamBounds& bounds = {});
  // Frees the bytes.
  void close();
  // Lengthens the bytes to `size` with zeros (a larger size only); false when memory runs out,
  // with the bytes as they were.
  bool growWithZeros(size_t size);

  std::string_view bytes() const { return {data_, size_}; }
  char* data() { return data_; }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;      // bytes read
  size_t reserved_ = 0;  // bytes of the memory block
};

}  // namespace kelda::storage
