#pragma once
// How much a read may take before it stops with an error instead of exhausting the machine:
// the bytes it reads from a device or a pipe (a file's size is known; a stream's is not), and
// the memory of what it builds of the model, charged at a fixed estimate per object a record
// creates (a worksheet, a row or column format, a merged range, a comment). Both defaults
// are generous: far above any workbook Excel writes. The setting is process-wide and applies
// to reads that start after it is changed.
//
//   kelda::biff::setReadBudget({.streamBytes = 64 << 20, .modelBytes = 512 << 20});
#include <cstdint>

namespace kelda::biff {

struct ReadBudget {
  uint64_t streamBytes = uint64_t(1) << 31;  // 2 GiB, what a compound file's stream holds
  uint64_t modelBytes = uint64_t(4) << 30;   // 4 GiB
};

ReadBudget readBudget();
void setReadBudget(const ReadBudget& budget);

}  // namespace kelda::biff
