#pragma once
// Cell references of the formula tokens: their fields in each dialect, resolved
// against the cell a formula belongs to, and their text in A1 and R1C1 style.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kelda/biff/formula/dialect.h"

namespace kelda::biff::formula {

// The cell a formula is read at (0-based).
struct BaseCell {
  uint32_t row = 0;
  uint32_t col = 0;
};

// One end of a reference: where it lands seen from the base cell, and (for R1C1 text)
// how far that is from the base cell when the end is relative.
struct CellEnd {
  uint32_t row = 0, col = 0;  // 0-based, after wrapping onto the grid
  int32_t rowOffset = 0, colOffset = 0;
  bool rowRelative = false, colRelative = false;
};

struct AreaEnds {
  CellEnd first, last;
};

// How the fields of a token are read. `offsets`: relative fields hold signed offsets
// from the base cell (ptgRefN, ptgAreaN) instead of indexes.
struct ReferenceReader {
  Dialect dialect;
  BaseCell base;
  bool offsets = false;

  // A row and column pair (4 bytes in BIFF8, 3 before it) at `at`.
  CellEnd cell(std::span<const uint8_t> bytes, size_t at) const;
  // rowFirst, rowLast, colFirst, colLast (8 bytes in BIFF8, 6 before it) at `at`.
  AreaEnds area(std::span<const uint8_t> bytes, size_t at) const;

 private:
  CellEnd end(uint32_t rowField, uint32_t colField, bool rowRel, bool colRel) const;
};

enum class Style : uint8_t { A1, R1C1 };

// "A" ... "IV" (and on for larger numbers).
std::u16string columnLetters(uint32_t col);
void appendCell(std::u16string& out, const CellEnd& c, Style style);
// An area; whole columns and whole rows are written short ("A:B", "3:4", "C1:C2", "R3").
void appendArea(std::u16string& out, const AreaEnds& a, Dialect dialect, Style style);

// Whether a sheet or book name must be written in single quotes in a reference.
bool needsQuotes(std::u16string_view name);
// `name`, quoted with its single quotes doubled when needed.
std::u16string quotedName(std::u16string_view name);

}  // namespace kelda::biff::formula
