#pragma once
// Fresh memory straight from the system, for blocks of many megabytes: it comes zero-filled,
// and its aligned 2 MiB stretches are advised to be huge pages, so filling a block costs a
// page fault per 2 MiB rather than per 4 KiB.
#include <cstddef>

namespace kelda::machine {

// `bytes` of zeroed memory, or null when the system has none.
void* allocatePages(size_t bytes);
// Gives back a block of allocatePages (the same size).
void freePages(void* block, size_t bytes);
// Advises huge pages for the aligned 2 MiB stretches of memory not yet touched.
void adviseHugePages(void* block, size_t bytes);

}  // namespace kelda::machine
