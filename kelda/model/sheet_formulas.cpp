#include "kelda/model/sheet_formulas.h"

#include <unordered_set>

namespace kelda {

const FormulaSource* SheetFormulas::find(uint32_t key) const {
  auto it = cells_.find(key);
  if (it == cells_.end()) return nullptr;
  if (it->second.own) return it->second.own.get();
  auto g = groups_.find(it->second.anchor);
  return g == groups_.end() ? nullptr : g->second.get();
}

bool SheetFormulas::dangling(uint32_t key) const {
  auto it = cells_.find(key);
  return it != cells_.end() && !it->second.own && !groups_.count(it->second.anchor);
}

size_t SheetFormulas::groupCount(FormulaSource::Kind kind) const {
  // A group may be found by two cells (its first and the one it followed).
  std::unordered_set<const FormulaSource*> seen;
  for (const auto& [anchor, g] : groups_)
    if (g->kind == kind) seen.insert(g.get());
  return seen.size();
}

}  // namespace kelda
