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

}  // namespace kelda::biff
