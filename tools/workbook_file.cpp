/*
 * Loads a workbook into a control and turns each way this can fail into one sentence. Standard
 * input is first copied to a temporary file, since the control reads from a path. readWorkbook
 * returns the failure to its caller, while openWorkbook adds the path and ends the command through
 * fail.
 */
#include "tools/workbook_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"
#include "tools/command.h"

namespace kelda::tools {

namespace {

// nullopt stands for success. For some outcomes the reader's own message may be empty, and a fixed
// sentence takes its place.
std::optional<std::string> failureReason(const biff::ReadResult& result) {
  switch (result.outcome) {
    case biff::ReadOutcome::Read:
      return std::nullopt;
    case biff::ReadOutcome::NoSuchFile:
      return result.message.empty() ? "the file cannot be read" : result.message;
    case biff::ReadOutcome::NotWorkbook:
      return result.message.empty() ? "not a workbook" : result.message;
    case biff::ReadOutcome::UnrecognisedBof:
      return result.message.empty() ? "the first record is not the BOF of a known BIFF version"
                                    : result.message;
    case biff::ReadOutcome::NeedsPassword:
      return result.message + " (give it with --password-file FILE or KELDA_PASSWORD)";
    case biff::ReadOutcome::WrongPassword:
    case biff::ReadOutcome::EncryptionUnsupported:
      return result.message;
    case biff::ReadOutcome::Failed:
      return "reading stopped: " + result.message;
  }
  return "reading failed";
}

// Standard input copied into a new temporary file (readable only by its owner), which is
// removed when the object goes; the reader reads files.
class SpooledInput {
 public:
  SpooledInput() {
    // An empty TMPDIR counts as unset.
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir && *dir ? dir : "/tmp") + "/kelda-stdin-XXXXXX";
    // mkstemp overwrites the X's in path_ itself, so afterwards path_ is the name of the file that
    // was created.
    int fd = mkstemp(path_.data());
    if (fd < 0) fail(kUnreadable, "-: cannot create a temporary file for standard input");
    bool ok = true;
    char buffer[1 << 16];
    for (ssize_t n; ok && (n = read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
      // A read interrupted by a signal is tried again; `continue` goes back to the loop condition,
      // which does the reading.
      if (n < 0 && errno == EINTR) continue;
      // A write that takes fewer bytes than were read counts as a failure, so a truncated copy is
      // never passed on as the input.
      ok = n > 0 && write(fd, buffer, size_t(n)) == n;
    }
    close(fd);
    if (!ok) {
      // The destructor does not run for an object whose constructor throws, so the file has to be
      // removed here.
      unlink(path_.c_str());
      fail(kUnreadable, "-: standard input cannot be read into a temporary file");
    }
  }
  ~SpooledInput() { unlink(path_.c_str()); }
  SpooledInput(const SpooledInput&) = delete;
  SpooledInput& operator=(const SpooledInput&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::optional<ReadFailure> readWorkbook(CKeldaCtrl& ctl, const std::string& path,
                                        biff::ReadResult* kept,
                                        const biff::crypto::Password* password) {
  biff::ReadResult result;
  try {
    if (path == "-") {
      // The temporary file lives only until the end of this block, so the read has to be finished
      // with it by then.
      SpooledInput input;
      result = ctl.read(fromUtf8(input.path()), password);
    } else {
      result = ctl.read(fromUtf8(path), password);
    }
  } catch (const std::exception& e) {
    // On this path `kept` is not touched, and the failure is not reported as one of encryption.
    return ReadFailure{false, std::string("reading stopped: ") + e.what()};
  }
  // The reason and the encrypted flag are taken before the result is moved into `kept`.
  auto why = failureReason(result);
  const bool encrypted = result.outcome == biff::ReadOutcome::NeedsPassword ||
                         result.outcome == biff::ReadOutcome::WrongPassword ||
                         result.outcome == biff::ReadOutcome::EncryptionUnsupported;
  if (kept) *kept = std::move(result);
  if (!why) return std::nullopt;
  return ReadFailure{encrypted, *why};
}

Ref<CKeldaCtrl> openWorkbook(const std::string& path, biff::ReadResult* result,
                             const biff::crypto::Password* password) {
  auto ctl = make<CKeldaCtrl>();
  if (auto failure = readWorkbook(*ctl, path, result, password))
    fail(kUnreadable, path + ": " + failure->reason);
  return ctl;
}

const char* biffName(int fileFormat) {
  static constexpr const char* kNames[] = {"unknown", "BIFF2", "BIFF3", "BIFF4",
                                           "BIFF5",   "BIFF7", "BIFF8"};
  // The value is the index into the table: 5 gives BIFF7 and 6 gives BIFF8.
  return fileFormat >= 0 && fileFormat <= 6 ? kNames[fileFormat] : kNames[0];
}

}  // namespace kelda::tools
