#pragma once
// BIFF8 tokens as they are written: name indices mapped to the NAME records written, sheet
// and external-name references checked against the EXTERNSHEET table written, and, for a
// shared formula written at one of its cells, the relative references (ptgRefN, ptgAreaN)
// made the plain references of that cell, as Excel resolves them: offsets added to the cell,
// rows wrapping at 65536 and columns at 256.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "kelda/biff/writer/formulas_as_values.h"

namespace kelda::biff {

class LinkTable;

struct WrittenTokens {
  std::vector<uint8_t> tokens;
  std::optional<FormulasAsValues::Reason> refused;  // set: the formula cannot be written
};

// The cell a shared formula is written at.
struct SharedBase {
  uint16_t row = 0;
  uint8_t col = 0;
};

WrittenTokens writtenTokens(std::span<const uint8_t> tokens, const LinkTable& links,
                            std::optional<SharedBase> shared = std::nullopt);

}  // namespace kelda::biff
