/*
 * Holds the process-wide read limits in two lock-free atomics, which the setter overwrites and the
 * getter copies out.
 */
#include "kelda/biff/read_budget.h"

#include <atomic>

namespace kelda::biff {
namespace {
// Seeded from the struct's default initializers, so a default changes only in the header.
std::atomic<uint64_t> streamBytes{ReadBudget{}.streamBytes};
std::atomic<uint64_t> modelBytes{ReadBudget{}.modelBytes};
}  // namespace

ReadBudget readBudget() {
  // Relaxed order is enough because neither number publishes other data.
  return {streamBytes.load(std::memory_order_relaxed), modelBytes.load(std::memory_order_relaxed)};
}

void setReadBudget(const ReadBudget& budget) {
  streamBytes.store(budget.streamBytes, std::memory_order_relaxed);
  modelBytes.store(budget.modelBytes, std::memory_order_relaxed);
}

}  // namespace kelda::biff
