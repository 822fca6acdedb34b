#include "kelda/biff/reader/string_table_read.h"

#include <system_error>
#include <utility>

#include "kelda/biff/records.h"
#include "kelda/biff/sst_io.h"

namespace kelda::biff {

namespace {
// Below this many bytes of records a table is read at once: starting a thread costs about
// what reading 64 KiB of strings does.
constexpr size_t kThreadFrom = size_t(256) << 10;
}  // namespace

void StringTableRead::start(RecordReader& in, const Record& record, CSST& sst) {
  finish();
  const size_t end = in.afterContinues();
  if (end - record.offset < kThreadFrom || std::thread::hardware_concurrency() < 2)
    return readSST(in, record, sst);
  found_.clear();
  records_ = in.reportingTo(&found_);
  into_ = in.diagnostics();
  place_ = into_ ? into_->items().size() : 0;
  error_ = nullptr;
  try {
    thread_ = std::thread([this, record, &sst] {
      try {
        read(record, sst);
      } catch (...) {
        error_ = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    read(record, sst);  // no thread to be had: the table is read here
  }
  in.seek(end);
}

void StringTableRead::read(const Record& record, CSST& sst) {
  readSST(records_, record, sst);
  // CONTINUE records the table did not take are passed over as the record loop would.
  while (records_.peekNumber() == rec::kContinue) {
    const Record r = records_.next();
    if (r.length > records_.maxLength()) records_.reportTooLong(r);
  }
}

void StringTableRead::join() noexcept {
  if (thread_.joinable()) thread_.join();
}

void StringTableRead::wait() noexcept {
  join();
  into_ = nullptr;
  error_ = nullptr;
}

void StringTableRead::finish() {
  join();
  if (into_) std::exchange(into_, nullptr)->insert(place_, std::move(found_));
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

}  // namespace kelda::biff
