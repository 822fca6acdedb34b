#include "kelda/platform/machine/pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace kelda::machine {

namespace {
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
}

void* allocatePages(size_t bytes) {
  // A block of 2 MiB or more starts on a 2 MiB boundary, so that all of it can be huge
  // pages: the mapping is made one huge page larger and the ends beyond the block unmapped.
  const size_t slack = bytes >= kHugePage ? kHugePage : 0;
  void* at =
      ::mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(at);
  const auto block = slack ? (start + kHugePage - 1) & ~(kHugePage - 1) : start;
  if (block > start) ::munmap(at, block - start);
  if (const size_t tail = start + slack - block; tail > 0)
    ::munmap(reinterpret_cast<void*>(block + bytes), tail);
  adviseHugePages(reinterpret_cast<void*>(block), bytes);
  return reinterpret_cast<void*>(block);
}

void freePages(void* block, size_t bytes) {
  if (block) ::munmap(block, bytes);
}

void adviseHugePages(void* block, size_t bytes) {
  const auto begin = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace kelda::machine
