#include "kelda/platform/storage/loaded_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace kelda::storage {

namespace {

constexpr uintptr_t kHugePage = 2 << 20;

// Fresh zero pages from the system; the aligned 2 MiB stretches of a large block are
// advised to be huge pages, so filling it costs a fault per 2 MiB rather than per 4 KiB.
char* allocate(size_t bytes) {
  void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) return nullptr;
  const auto begin = (reinterpret_cast<uintptr_t>(at) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<uintptr_t>(at) + bytes) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  return static_cast<char*>(at);
}

// Reads up to `size` bytes; the count read, or -1 with errno set.
ssize_t readAll(int fd, char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += size_t(n);
  }
  return ssize_t(done);
}

}  // namespace

LoadedFile::LoadedFile(LoadedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      reserved_(std::exchange(other.reserved_, 0)) {}

LoadedFile& LoadedFile::operator=(LoadedFile&& other) noexcept {
  if (this != &other) {
    close();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    reserved_ = std::exchange(other.reserved_, 0);
  }
  return *this;
}

LoadedFile::~LoadedFile() { close(); }

void LoadedFile::close() {
  if (reserved_ > 0) ::munmap(data_, reserved_);
  data_ = nullptr;
  size_ = 0;
  reserved_ = 0;
}

int LoadedFile::open(const std::string& path) {
  close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info;
  int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EISDIR;
  if (error == 0 && info.st_size > 0) {
    const size_t bytes = size_t(info.st_size);
    char* block = allocate(bytes);
    ssize_t got = block ? readAll(fd, block, bytes) : -1;
    if (got < 0) {
      error = block ? errno : ENOMEM;
      if (block) ::munmap(block, bytes);
    } else {
      data_ = block;
      size_ = size_t(got);
      reserved_ = bytes;
    }
  }
  ::close(fd);
  return error;
}

}  // namespace kelda::storage
