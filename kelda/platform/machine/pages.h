#pragma once
// Fresh memory straight from the system, for blocks of many megabytes: it comes zero-filled,
// and its aligned 2 MiB stretches are advised to be huge pages, so filling a block costs a
// page fault per 2 MiB rather than per 4 KiB; except on a virtual machine whose host takes
// back freed memory, where a fresh huge page costs more than its 512 small pages.
#include <cstddef>

namespace kelda::machine {

// `bytes` of zeroed memory, or null when the system has none.
void* allocatePages(size_t bytes);
// Gives back a block of allocatePages (the same size).
void freePages(void* block, size_t bytes);
// Advises huge pages for the aligned 2 MiB stretches of memory not yet touched (where they
// make it cheaper).
void adviseHugePages(void* block, size_t bytes);
// Whether huge pages make fresh memory cheaper on this machine (decided once): not where a
// memory balloon reports freed memory to the host.
bool hugePagesPay();

}  // namespace kelda::machine
