#pragma once
// The formulas of one sheet's cells, beside the cell store that holds their cached
// results (whose kinds and values they do not change). A cell holds its own tokens, or
// points (by its first cell) to the shared, array or table formula it is part of.
// A cell that is replaced or removed in the store loses its formula with it.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "kelda/model/formula_source.h"

namespace kelda {

class SheetFormulas {
 public:
  // Where the cell's formula is: its own tokens, or the group of the cell at `anchor`
  // (row << 8 | column).
  struct Entry {
    std::shared_ptr<const FormulaSource> own;
    uint32_t anchor = 0;
  };

  void setCell(uint32_t key, std::shared_ptr<const FormulaSource> source) {
    cells_[key] = {std::move(source), 0};
  }
  void pointCell(uint32_t key, uint32_t anchor) { cells_[key] = {nullptr, anchor}; }
  // A shared, array or table formula found by the cell at `anchor`.
  void setGroup(uint32_t anchor, std::shared_ptr<const FormulaSource> source) {
    groups_[anchor] = std::move(source);
  }

  bool has(uint32_t key) const { return cells_.count(key) != 0; }
  // The formula of a cell, or null when it has none or points to a group the file does not hold.
  const FormulaSource* find(uint32_t key) const;
  // Whether a cell points to a group that is missing.
  bool dangling(uint32_t key) const;
  void erase(uint32_t key) {
    if (!cells_.empty()) cells_.erase(key);
  }
  void clear() {
    cells_.clear();
    groups_.clear();
  }
  size_t size() const { return cells_.size(); }
  bool empty() const { return cells_.empty(); }

  // The groups by kind.
  size_t groupCount(FormulaSource::Kind kind) const;
  // The sheet's position among the file's sheets (for sheet-local names).
  int32_t tab() const { return tab_; }
  void setTab(int32_t tab) { tab_ = tab; }

  const std::unordered_map<uint32_t, Entry>& cells() const { return cells_; }

 private:
  std::unordered_map<uint32_t, Entry> cells_;
  std::unordered_map<uint32_t, std::shared_ptr<const FormulaSource>> groups_;
  int32_t tab_ = -1;
};

}  // namespace kelda
