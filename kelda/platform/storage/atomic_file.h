#pragma once
// Replacing a file all at once: the new content goes to a temporary file in the target's
// folder, is flushed to the disk and then renamed over the target, so readers see either the
// old file or the whole new one. A failure at any step leaves the old target untouched and
// removes the temporary file.
//
// Only a regular file or a missing name is replaced. A symbolic link is followed to the file
// it ends at, which is replaced in its own folder (the link stays a link). A folder, a device,
// a FIFO or a socket is refused, and so is a file the process may not write or whose mode
// lets nobody write it. The replacement keeps the old file's owner, group and mode where the
// process may set them.
//
// Example:
//   AtomicFile out("book.xls");
//   out.write(bytes);
//   out.commit();  // without commit, the destructor throws the temporary away
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kelda::storage {

class AtomicFile {
 public:
  // Checks the target and creates the temporary file beside the file it names. Throws
  // kelda::Error (STG_E_FILENOTFOUND when the folder does not exist, STG_E_ACCESSDENIED for a
  // target that is refused or a folder without rights, STG_E_MEDIUMFULL, STG_E_WRITEFAULT)
  // with a message naming the path and the cause.
  explicit AtomicFile(std::string target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Appends `bytes`; throws kelda::Error as above (STG_E_MEDIUMFULL when the disk is full).
  void write(std::string_view bytes) { write(std::span(&bytes, 1)); }
  // Appends the pieces one after the other, each from where it lies (gathered writes).
  void write(std::span<const std::string_view> pieces) { end_ = writeAt(end_, pieces); }
  // Writes the pieces one after the other from byte `offset` of the file, over what is there
  // or past its end; returns the offset after them. Throws as write does.
  uint64_t writeAt(uint64_t offset, std::span<const std::string_view> pieces);
  uint64_t writeAt(uint64_t offset, std::string_view bytes) {
    return writeAt(offset, std::span(&bytes, 1));
  }
  // Starts writing bytes already written to the disk, without waiting: commit then has less
  // to wait for.
  void startFlush(uint64_t offset, uint64_t length);
  // Flushes the temporary file to the disk and renames it over the target. Throws
  // kelda::Error on failure.
  void commit();

  const std::string& temporaryPath() const { return temporary_; }
  // The file the commit replaces: the target, or the file its symbolic links end at.
  const std::string& replacedPath() const { return replaced_; }

 private:
  [[noreturn]] void fail(const std::string& action, int error);
  void discard();

  std::string target_;
  std::string replaced_;
  std::string temporary_;
  int fd_ = -1;
  int slot_ = -1;     // this file's place among the temporaries in flight
  uint64_t end_ = 0;  // where write() appends
};

// Removes the temporary file of every AtomicFile of the process that is neither committed
// nor discarded. Async-signal-safe: meant for a SIGINT or SIGTERM handler that then ends the
// process.
void removeTemporariesInFlight() noexcept;

}  // namespace kelda::storage
