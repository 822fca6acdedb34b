#pragma once
// A shared formula written at one of its cells: its BIFF8 tokens with the relative
// references (ptgRefN, ptgAreaN) made the plain references of that cell, as Excel resolves
// them: offsets added to the cell, rows wrapping at 65536 and columns at 256.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelda::biff {

// The cell a shared formula is written at.
struct SharedBase {
  uint16_t row = 0;
  uint8_t col = 0;
};

// The tokens for the cell; nullopt when a token does not parse.
std::optional<std::vector<uint8_t>> expandedAt(std::span<const uint8_t> tokens, SharedBase base);

// The tokens of a defined name in the form BIFF8 names take: relative references as plain
// ptgRef and ptgArea with their relative flags (whose fields then hold offsets from the cell
// the name is used at, the same bytes as ptgRefN and ptgAreaN: readers refuse those in a
// name); nullopt when a token does not parse.
std::optional<std::vector<uint8_t>> inNameForm(std::span<const uint8_t> tokens);

}  // namespace kelda::biff
