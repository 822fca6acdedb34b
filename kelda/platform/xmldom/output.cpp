/*
 * Collects output in one buffer and hands it to the sink in chunks, in the order written.
 */
#include "kelda/platform/xmldom/output.h"

#include <utility>

namespace kelda::xmldom {
namespace {
// Small enough to stay in the core's cache between flushes.
constexpr size_t kChunk = size_t(256) << 10;
}  // namespace

Output::Output(Sink sink)
    : sink_(std::move(sink)),
      capacity_(kChunk),
      buffer_(new char[kChunk]),
      at_(buffer_.get()),
      end_(at_ + kChunk) {}

void Output::flush() {
  if (at_ == buffer_.get()) return;
  sink_(std::string_view(buffer_.get(), size_t(at_ - buffer_.get())));
  at_ = buffer_.get();
}

// Flushing first leaves nothing to carry over, so the old buffer can be dropped when n exceeds its
// capacity.
void Output::makeRoom(size_t n) {
  flush();
  if (n <= capacity_) return;
  buffer_.reset(new char[n]);
  capacity_ = n;
  at_ = buffer_.get();
  end_ = at_ + n;
}

void Output::putLarge(std::string_view text) {
  flush();
  // Text that would fill the buffer goes straight to the sink uncopied, after the flushed bytes
  // that precede it.
  if (text.size() >= capacity_) {
    sink_(text);
    return;
  }
  std::memcpy(at_, text.data(), text.size());
  at_ += text.size();
}

}  // namespace kelda::xmldom
