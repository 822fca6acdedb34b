#pragma once
// A regular file mapped read-only into memory: its bytes without copying them. The pages come
// from the system's file cache, so neither a read into fresh memory nor zero-filled pages are
// needed. The file must not shrink while it is mapped (the lost pages would fault).
//
// Example:
//   kelda::storage::MappedFile file;
//   if (int error = file.open("book.xls"); error != 0) return explain(error);
//   std::string_view bytes = file.bytes();
#include <string>
#include <string_view>

namespace kelda::storage {

class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // Maps the file at `path` in place of what was mapped before. Returns 0, or an errno value
  // (EISDIR for anything that is not a regular file); nothing is held after a failure. An empty
  // file maps to empty bytes.
  int open(const std::string& path);
  // Unmaps the file.
  void close();

  std::string_view bytes() const { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace kelda::storage
