#pragma once
// What a read met and did about it: the defects that did not stop it (a record too short, a
// compound-file table that disagrees with itself, a cell that names a format the file does not
// hold), each said once, with where it was found. The storage layer and the record reader feed
// the list; the read result hands it to the caller, `kelda info` counts and lists it, and a host
// reaches it through the control.
//
//   Diagnostics d;
//   d.add({Severity::Warning, "Workbook", 0x00FD, "LABELSST", 0x1A2C,
//          "is 4 bytes, 10 expected", "cell skipped"});
//   std::puts(d.items()[0].sentence().c_str());
//   // record LABELSST (0x00FD) at 0x1A2C in Workbook: is 4 bytes, 10 expected: cell skipped
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelda {

enum class Severity : uint8_t {
  Note,     // something unusual that changes nothing read
  Warning,  // something was mended, skipped or guessed
  Error,    // something the file holds could not be read
};

struct Diagnostic {
  Severity severity = Severity::Warning;
  std::string stream;         // the stream or part it was found in ("Workbook", "header", ...)
  int32_t recordNumber = -1;  // the record's number, -1 when no record is concerned
  std::string recordName;     // the record's name ("LABELSST"), empty when none
  int64_t offset = -1;        // the byte offset in the stream, -1 when none
  std::string found;          // what was found
  std::string done;           // what was done about it (empty: nothing to do)

  // One sentence: "record NAME (0xNNNN) at 0xOFFSET in STREAM: FOUND: DONE", leaving out the
  // parts that are not known.
  std::string sentence() const;
};

// The list of one read. It keeps the first kMaxKept diagnostics in full and counts the rest, so
// that a file with a million bad records costs a counter, not a million sentences.
class Diagnostics {
 public:
  static constexpr size_t kMaxKept = 1000;

  void add(Diagnostic d);
  void clear() {
    items_.clear();
    total_ = 0;
    errors_ = warnings_ = 0;
  }
  // Moves another list's diagnostics to the end of this one.
  void append(Diagnostics&& other) { insert(items_.size(), std::move(other)); }
  // Moves another list's diagnostics in before the kept item `at` (at most the end), as
  // though they had been added just before it: what is kept is the first kMaxKept of the
  // whole.
  void insert(size_t at, Diagnostics&& other);

  const std::vector<Diagnostic>& items() const { return items_; }
  // All diagnostics met, those not kept included.
  size_t total() const { return total_; }
  size_t dropped() const { return total_ - items_.size(); }
  size_t errors() const { return errors_; }
  size_t warnings() const { return warnings_; }
  bool empty() const { return total_ == 0; }

 private:
  std::vector<Diagnostic> items_;
  size_t total_ = 0;
  size_t errors_ = 0;
  size_t warnings_ = 0;
};

const char* severityName(Severity s);

}  // namespace kelda
