#pragma once
// A growable byte buffer straight on mapped memory, for text of many megabytes: it asks
// for huge pages (so filling it costs a few page faults, not one per 4 KiB) and grows by
// remapping its pages instead of copying them.
#include <cstddef>

namespace kelda::xmldom {

class PageBuffer {
 public:
  PageBuffer() = default;
  PageBuffer(PageBuffer&& other) noexcept;
  PageBuffer& operator=(PageBuffer&& other) noexcept;
  ~PageBuffer();

  const char* data() const { return data_; }
  size_t size() const { return size_; }

  // Room for at least n bytes after the end; commit(end) takes the bytes written up to
  // end into the buffer. Throws std::bad_alloc when no memory can be mapped.
  char* room(size_t n) {
    if (capacity_ - size_ < n) grow(n);
    return data_ + size_;
  }
  void commit(const char* end) { size_ = size_t(end - data_); }
  // Drops the bytes from n on.
  void truncate(size_t n) { size_ = n; }

 private:
  void grow(size_t n);
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace kelda::xmldom
