/*
 * Holds at most one mapping per object: open and move assignment release the old one through close
 * first, and a moved-from object is left with null and zero, so each mapping is unmapped once.
 */
#include "kelda/platform/storage/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kelda::storage {

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    close();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  close();
}

void MappedFile::close() {
  // size_ is above zero only while a mapping is held.
  if (size_ > 0) ::munmap(const_cast<char*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

int MappedFile::open(const std::string& path) {
  close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info;
  int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EISDIR;
  // mmap refuses a length of zero, so an empty file stays at null and zero and still returns 0.
  if (error == 0 && info.st_size > 0) {
    // The whole file is read front to back: map its pages at once rather than fault by fault.
    void* at = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (at == MAP_FAILED) {
      error = errno;
    } else {
      data_ = static_cast<const char*>(at);
      size_ = size_t(info.st_size);
    }
  }
  ::close(fd);
  return error;
}

}  // namespace kelda::storage
