#include "kelda/platform/storage/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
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
    case ELOOP:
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

// The temporaries in flight, in fixed places a signal handler may read: a place is free,
// being filled, or holds the name of a temporary file to remove.
enum SlotState : int { kFree, kFilling, kLive };
struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
constexpr int kSlots = 64;
Slot slots[kSlots];

// Records `path` for removeTemporariesInFlight; -1 when every place is taken (the file is
// then only removed by its own AtomicFile).
int enlist(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].state.store(kLive, std::memory_order_release);
    return i;
  }
  return -1;
}

void delist(int slot) {
  if (slot >= 0) slots[slot].state.store(kFree, std::memory_order_release);
}

// Why an existing file must not be replaced, or null when it may be.
const char* refusalFor(const std::string& path, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device, not a regular file";
  if (S_ISFIFO(st.st_mode)) return "it is a FIFO, not a regular file";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  // A privileged process may write anything; a file nobody may write stays read-only for it.
  if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return "the file is read-only";
  return nullptr;
}

}  // namespace

void removeTemporariesInFlight() noexcept {
  for (Slot& slot : slots)
    if (slot.state.load(std::memory_order_acquire) == kLive) ::unlink(slot.path);
}

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)), replaced_(target_) {
  // Follow symbolic links to the file they end at, as the kernel would (at most 40 of them).
  struct stat st;
  bool exists = false;
  for (int links = 0;; ++links) {
    if (::lstat(replaced_.c_str(), &st) != 0) {
      if (errno != ENOENT) fail("cannot replace", errno);
      break;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      break;
    }
    if (links == 40) fail("cannot replace", ELOOP);
    char link[PATH_MAX];
    ssize_t length = ::readlink(replaced_.c_str(), link, sizeof link);
    if (length < 0) fail("cannot replace", errno);
    if (size_t(length) == sizeof link) fail("cannot replace", ENAMETOOLONG);
    std::string next(link, size_t(length));
    replaced_ = next.front() == '/' ? next : folderOf(replaced_) + "/" + next;
  }
  if (exists) {
    if (const char* refusal = refusalFor(replaced_, st))
      throw Error(status::kAccessDenied, "cannot replace \"" + target_ + "\": " + refusal);
  }
  // A short name of its own, whatever the length of the target's name.
  static std::atomic<unsigned> counter{0};
  const std::string stem = folderOf(replaced_) + "/.kelda-" + std::to_string(::getpid()) + "-";
  // The name is unique within this process; O_EXCL guards against anything else.
  // Each name is enlisted before the file is made, so that a signal never finds a temporary
  // file it does not know of.
  for (int attempt = 0; fd_ < 0; ++attempt) {
    temporary_ = stem + std::to_string(counter++) + ".tmp";
    slot_ = enlist(temporary_);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    int error = errno;
    delist(slot_);
    slot_ = -1;
    if (error != EEXIST || attempt == 100) {
      temporary_.clear();
      fail("cannot create a temporary file beside", error);
    }
  }
  if (exists) {
    // The owner and group first (a change of owner clears the set-id bits), then the mode.
    // Keeping the owner takes privileges; the group, membership of it: both as far as allowed.
    if (::fchown(fd_, st.st_uid, st.st_gid) != 0) (void)::fchown(fd_, uid_t(-1), st.st_gid);
    if (::fchmod(fd_, st.st_mode & 07777) != 0) fail("cannot set the permissions of", errno);
  }
}

AtomicFile::~AtomicFile() {
  discard();
}

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  delist(slot_);
  slot_ = -1;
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
  if (::fsync(fd_) != 0) fail("cannot flush", errno);
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail("cannot write", errno);
  if (::rename(temporary_.c_str(), replaced_.c_str()) != 0) fail("cannot replace", errno);
  delist(slot_);
  slot_ = -1;
  temporary_.clear();
  // Make the rename itself durable; the new content is in place whatever this gives.
  int folder = ::open(folderOf(replaced_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace kelda::storage
