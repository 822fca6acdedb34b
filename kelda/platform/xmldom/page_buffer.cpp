/*
 * Owns one anonymous private mapping: a move hands it on, the destructor unmaps it, and grow()
 * creates or enlarges it.
 */
#include "kelda/platform/xmldom/page_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <utility>

namespace kelda::xmldom {
namespace {
constexpr size_t kHugePage = size_t(2) << 20;
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

// Swaps rather than frees, so the old mapping lives until other is destroyed.
PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  return *this;
}

PageBuffer::~PageBuffer() {
  if (data_) munmap(data_, capacity_);
}

void PageBuffer::grow(size_t n) {
  size_t capacity = std::max({kHugePage, 2 * capacity_, size_ + n});
  // Rounds up to whole 2 MiB units: 5 MiB asked of an empty buffer maps 6.
  capacity = (capacity + kHugePage - 1) & ~(kHugePage - 1);
  void* p =
      data_ ? mremap(data_, capacity_, capacity, MREMAP_MAYMOVE)
            : mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // Thrown before the members change, so the old mapping stays owned.
  if (p == MAP_FAILED) throw std::bad_alloc();
  madvise(p, capacity, MADV_HUGEPAGE);
  data_ = static_cast<char*>(p);
  capacity_ = capacity;
}

}  // namespace kelda::xmldom
