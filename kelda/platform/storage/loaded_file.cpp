#include "kelda/platform/storage/loaded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "kelda/platform/machine/pages.h"

namespace kelda::storage {

namespace {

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

// Reads up to `size` bytes from `offset` on; the count read, or -1 with errno set.
ssize_t readAt(int fd, char* out, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, out + done, size - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += size_t(n);
  }
  return ssize_t(done);
}

// Reads a regular file of `size` bytes as readAll does. A large one is read in parts on a
// few threads: most of a large read is the kernel filling fresh pages of the block, which
// goes about as many times faster as there are threads (W2's 28 MB: 25 ms alone, 10 ms on
// four). The file ends at the first part that comes back short.
ssize_t readWhole(int fd, char* out, size_t size) {
  constexpr size_t kPart = size_t(4) << 20;
  const size_t parts = std::min<size_t>({size / kPart, 4, std::thread::hardware_concurrency()});
  if (parts < 2) return readAll(fd, out, size);
  const size_t each = (size + parts - 1) / parts;
  std::vector<ssize_t> got(parts, 0);
  std::vector<int> errors(parts, 0);
  auto readPart = [&](size_t i) {
    const size_t from = i * each, length = std::min(each, size - from);
    got[i] = readAt(fd, out + from, length, off_t(from));
    if (got[i] < 0) errors[i] = errno;
  };
  std::vector<std::thread> threads;
  for (size_t i = 1; i < parts; ++i) {
    try {
      threads.emplace_back(readPart, i);
    } catch (const std::system_error&) {
      readPart(i);  // no thread to be had: this one reads the part itself
    }
  }
  readPart(0);
  for (std::thread& t : threads) t.join();
  size_t total = 0;
  for (size_t i = 0; i < parts; ++i) {
    if (got[i] < 0) {
      errno = errors[i];
      return -1;
    }
    total += size_t(got[i]);
    if (size_t(got[i]) < std::min(each, size - i * each)) break;
  }
  return ssize_t(total);
}

// Reads what a pipe or a device gives, to its end or to what `bounds` allow; -1 with errno
// set on an error (EFBIG past the limit).
ssize_t readStream(int fd, std::string& out, const StreamBounds& bounds) {
  char buffer[65536];
  bool judged = bounds.probeLength == 0 || !bounds.accepts;
  for (;;) {
    // Up to the probe's length first, so that a refused start costs no more than that.
    size_t want = judged ? sizeof buffer : std::min(sizeof buffer, bounds.probeLength - out.size());
    ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n > 0 && out.size() + size_t(n) > bounds.limit) {
      errno = EFBIG;
      return -1;
    }
    out.append(buffer, size_t(n));
    if (!judged && (n == 0 || out.size() >= bounds.probeLength)) {
      judged = true;
      if (!bounds.accepts(out)) return ssize_t(out.size());
    }
    if (n == 0) return ssize_t(out.size());
  }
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

LoadedFile::~LoadedFile() {
  close();
}

void LoadedFile::close() {
  if (reserved_ > 0) machine::freePages(data_, reserved_);
  data_ = nullptr;
  size_ = 0;
  reserved_ = 0;
}

bool LoadedFile::growWithZeros(size_t size) {
  if (size <= size_) return true;
  if (size > reserved_) {
    char* block = static_cast<char*>(machine::allocatePages(size));
    if (!block) return false;
    if (size_ > 0) std::memcpy(block, data_, size_);
    if (reserved_ > 0) machine::freePages(data_, reserved_);
    data_ = block;
    reserved_ = size;
  }
  std::memset(data_ + size_, 0, size - size_);
  size_ = size;
  return true;
}

int LoadedFile::open(const std::string& path, const StreamBounds& bounds) {
  close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info;
  int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  if (error == 0 && !S_ISREG(info.st_mode)) {
    std::string bytes;
    if (readStream(fd, bytes, bounds) < 0) {
      error = errno;
    } else if (!bytes.empty()) {
      data_ = static_cast<char*>(machine::allocatePages(bytes.size()));
      if (data_) {
        std::memcpy(data_, bytes.data(), bytes.size());
        size_ = reserved_ = bytes.size();
      } else {
        error = ENOMEM;
      }
    }
  } else if (error == 0 && info.st_size > 0) {
    const size_t bytes = size_t(info.st_size);
    // Read into memory of its own, never mapped: a mapped file that another process
    // shortens would fault the reader on the lost pages.
    char* block = static_cast<char*>(machine::allocatePages(bytes));
    ssize_t got = block ? readWhole(fd, block, bytes) : -1;
    if (got < 0) {
      error = block ? errno : ENOMEM;
      machine::freePages(block, bytes);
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
