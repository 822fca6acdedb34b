#pragma once
// The shared string table of a large workbook, read on a thread of its own while the record
// loop goes on with the sheets: text cells hold indices into the table, so nothing else needs
// it until the read ends or a cell adds a text of its own. A small table is read on the spot.
//
//   StringTableRead strings;
//   strings.start(in, sstRecord, sst);  // in is past the table's CONTINUE records at once
//   ...                                 // the sheets' records
//   strings.finish();                   // the table whole, its diagnostics in place
#include <cstddef>
#include <exception>
#include <thread>

#include "kelda/biff/record_reader.h"
#include "kelda/model/shared_strings.h"
#include "kelda/platform/diagnostics.h"

namespace kelda::biff {

class StringTableRead {
 public:
  StringTableRead() = default;
  StringTableRead(const StringTableRead&) = delete;
  StringTableRead& operator=(const StringTableRead&) = delete;
  ~StringTableRead() { wait(); }

  // Reads the SST record `record` (the record `in` returned last) and the CONTINUE records
  // after it into `sst`, as readSST does; `in` goes on after those records. A table started
  // before is finished first. The stream and `sst` must last until finish() or wait().
  void start(RecordReader& in, const Record& record, CSST& sst);
  // Waits for the table being read, if any: its diagnostics join the reader's list where the
  // table stood, and what stopped the thread (running out of memory) is raised here.
  void finish();
  // Waits for the thread, dropping what it found (a read given up).
  void wait() noexcept;

 private:
  // Reads on the calling thread: the table and, after it, the CONTINUE records it left.
  void read(const Record& record, CSST& sst);
  void join() noexcept;

  std::thread thread_;
  RecordReader records_;  // the thread's own reader over the stream
  Diagnostics found_;     // what it met
  Diagnostics* into_ = nullptr;
  size_t place_ = 0;  // where found_ goes in *into_
  std::exception_ptr error_;
};

}  // namespace kelda::biff
