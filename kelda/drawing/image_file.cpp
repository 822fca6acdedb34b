/*
 * Reads a picture through one descriptor that the object owns from open to destruction. Reads give
 * their own offset, so they share no file position and may come in any order.
 */
#include "kelda/drawing/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "kelda/platform/automation/bstr.h"

namespace kelda {

std::optional<ImageFile> ImageFile::open(const std::u16string& path) {
  std::string name = toUtf8(path);
  // An embedded NUL would cut the name short in c_str() and open another path.
  if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
  // Non-blocking, so that opening a pipe does not wait for a writer.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  // Takes ownership before the checks, so the early return below closes the descriptor.
  ImageFile file(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return file;
}

// Leaving -1 in the source stops its destructor from closing the descriptor now held here.
ImageFile::ImageFile(ImageFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ImageFile::~ImageFile() {
  if (fd_ >= 0) ::close(fd_);
}

uint64_t ImageFile::size() const {
  struct stat st;
  return ::fstat(fd_, &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
}

size_t ImageFile::read(uint64_t offset, std::span<uint8_t> out) const {
  size_t done = 0;
  while (done < out.size()) {
    // pread may deliver less than asked, so each pass resumes after the bytes already read.
    ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the file; on an error the bytes read so far still count.
    if (n <= 0) break;
    done += size_t(n);
  }
  return done;
}

}  // namespace kelda
