#include "kelda/platform/machine/pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace kelda::machine {

namespace {
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

// Whether a memory balloon reports free memory to the host the system runs on (virtio
// device 5 with feature 5, free page reporting). The host then takes back each freed block
// of huge-page size, and a fresh huge page costs a fault on the host as well: measured at
// about 4 ms per MiB, where 4 KiB pages, which the kernel takes from memory freed lately,
// cost under 1 ms per MiB.
bool hostTakesFreedMemory() {
  std::error_code error;
  for (const auto& device : std::filesystem::directory_iterator("/sys/bus/virtio/devices", error)) {
    std::ifstream id(device.path() / "device"), features(device.path() / "features");
    std::string kind, bits;
    if (id >> kind && kind == "0x0005" && features >> bits && bits.size() > 5 && bits[5] == '1')
      return true;
  }
  return false;
}

}  // namespace

bool hugePagesPay() {
  static const bool pay = !hostTakesFreedMemory();
  return pay;
}

void* allocatePages(size_t bytes) {
  // A block of 2 MiB or more starts on a 2 MiB boundary, so that all of it can be huge
  // pages: the mapping is made one huge page larger and the ends beyond the block unmapped.
  const size_t slack = bytes >= kHugePage && hugePagesPay() ? kHugePage : 0;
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
  if (!hugePagesPay()) return;
  const auto begin = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace kelda::machine
