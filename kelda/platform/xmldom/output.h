#pragma once
// Text written through one reused buffer: whenever the buffer fills, its bytes go to a
// sink (a file, a string) and it starts over, so text of any size passes through the
// same few hundred kilobytes of memory.
//
//   Output out([&](std::string_view piece) { file.write(piece); });
//   char* p = out.room(32);        // write up to 32 bytes at p
//   out.commit(p + 5);
//   out.put("</Row>");
//   out.flush();                   // the sink gets the rest
//
// Pieces reach the sink in order. Text given to put() that is larger than the buffer goes
// to the sink as it is, without a copy.
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

namespace kelda::xmldom {

class Output {
 public:
  using Sink = std::function<void(std::string_view)>;
  explicit Output(Sink sink);

  // Room for at least n bytes; commit(end) takes the bytes written up to end.
  char* room(size_t n) {
    if (size_t(end_ - at_) < n) makeRoom(n);
    return at_;
  }
  void commit(char* end) { at_ = end; }
  void put(std::string_view text) {
    if (size_t(end_ - at_) < text.size()) return putLarge(text);
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  // Hands the buffered bytes to the sink.
  void flush();

 private:
  void makeRoom(size_t n);
  void putLarge(std::string_view text);

  Sink sink_;
  size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  char* at_;
  char* end_;
};

}  // namespace kelda::xmldom
