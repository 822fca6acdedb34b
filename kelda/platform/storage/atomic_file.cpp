#include "kelda/platform/storage/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "kelda/platform/failure.h"

namespace kelda::storage {
namespace {

int32_t storageErrorFor(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return status::kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return status::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return status::kMediumFull;
    default:
      return status::kWriteFault;
  }
}

std::string folderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

}  // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = folderOf(target_) + "/." +
                           std::filesystem::path(target_).filename().string() + ".kelda-" +
                           std::to_string(::getpid()) + "-";
  // The name is unique within this process; O_EXCL guards against anything else.
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temporary_ = stem + std::to_string(counter++) + ".tmp";
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
      int error = errno;
      temporary_.clear();
      fail("cannot create a temporary file beside", error);
    }
  }
}

AtomicFile::~AtomicFile() {
  discard();
}

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

void AtomicFile::fail(const std::string& action, int error) {
  discard();
  throw Error(storageErrorFor(error),
              action + " \"" + target_ + "\": " + std::generic_category().message(error));
}

uint64_t AtomicFile::writeAt(uint64_t offset, std::span<const std::string_view> pieces) {
  if (fd_ < 0) fail("cannot write", EBADF);
  // The first piece not written yet, and how much of it is.
  size_t next = 0, done = 0;
  while (true) {
    while (next < pieces.size() && done == pieces[next].size()) {
      ++next;
      done = 0;
    }
    if (next == pieces.size()) return offset;
    constexpr size_t kBatch = 16;
    iovec parts[kBatch];
    size_t count = 0;
    for (size_t i = next; i < pieces.size() && count < kBatch; ++i) {
      size_t skip = i == next ? done : 0;
      parts[count++] = {const_cast<char*>(pieces[i].data() + skip), pieces[i].size() - skip};
    }
    ssize_t written = ::pwritev(fd_, parts, static_cast<int>(count), off_t(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", errno);
    }
    // A write that makes no progress means the disk is full.
    if (written == 0) fail("cannot write", ENOSPC);
    offset += static_cast<uint64_t>(written);
    for (auto left = static_cast<size_t>(written); left > 0;) {
      size_t step = std::min(left, pieces[next].size() - done);
      done += step;
      left -= step;
      if (done == pieces[next].size()) {
        ++next;
        done = 0;
      }
    }
  }
}

void AtomicFile::startFlush(uint64_t offset, uint64_t length) {
  // Only a hint: commit's fsync is what makes the file durable.
  if (fd_ >= 0) ::sync_file_range(fd_, off_t(offset), off_t(length), SYNC_FILE_RANGE_WRITE);
}

void AtomicFile::commit() {
  if (fd_ < 0) fail("cannot write", EBADF);
  // An existing target keeps its permissions; a new file gets 0666 less the umask, as the
  // temporary file already has.
  struct stat existing;
  if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::fchmod(fd_, existing.st_mode & 07777) != 0) {
    fail("cannot set the permissions of", errno);
  }
  if (::fsync(fd_) != 0) fail("cannot flush", errno);
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail("cannot write", errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail("cannot replace", errno);
  temporary_.clear();
  // Make the rename itself durable; the new content is in place whatever this gives.
  int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace kelda::storage
