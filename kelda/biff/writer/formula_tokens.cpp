#include "kelda/biff/writer/formula_tokens.h"

#include "kelda/biff/formula/token_layout.h"

namespace kelda::biff {

namespace {

using namespace formula;

uint16_t get16(const std::vector<uint8_t>& t, size_t at) {
  return uint16_t(t[at] | t[at + 1] << 8);
}
void put16(std::vector<uint8_t>& t, size_t at, uint16_t v) {
  t[at] = uint8_t(v);
  t[at + 1] = uint8_t(v >> 8);
}

// The token id of another base with the same operand class.
uint8_t withBase(uint8_t id, uint8_t base) {
  return uint8_t((id & 0x60) | (base & 0x1F));
}

// A row and a column field of a relative reference made those of a plain reference at
// `base`: relative parts are offsets (the row an int16, the column the low byte as an
// int8); absolute parts stay.
void resolve(std::vector<uint8_t>& t, size_t rowAt, size_t colAt, SharedBase base) {
  const uint16_t row = get16(t, rowAt), col = get16(t, colAt);
  const bool rowRelative = col & 0x8000, colRelative = col & 0x4000;
  const uint16_t newRow = rowRelative ? uint16_t(base.row + int16_t(row)) : row;
  const uint16_t newCol =
      colRelative ? uint16_t(uint8_t(base.col + int8_t(uint8_t(col)))) : uint16_t(col & 0x3FFF);
  put16(t, rowAt, newRow);
  put16(t, colAt, uint16_t((col & 0xC000) | newCol));
}

}  // namespace

namespace {

// Turns the relative tokens into plain ones, resolving their fields at `base` when given.
std::optional<std::vector<uint8_t>> plain(std::span<const uint8_t> tokens,
                                          std::optional<SharedBase> base) {
  std::vector<uint8_t> t(tokens.begin(), tokens.end());
  for (size_t at = 0; at < t.size();) {
    const size_t size = tokenSize(Dialect::Biff8, t, at);
    if (size == 0) return std::nullopt;
    const uint8_t id = t[at];
    switch (baseOf(id)) {
      case ptgRefN:
        if (base) resolve(t, at + 1, at + 3, *base);
        t[at] = withBase(id, ptgRef);
        break;
      case ptgAreaN:
        if (base) {
          resolve(t, at + 1, at + 5, *base);
          resolve(t, at + 3, at + 7, *base);
        }
        t[at] = withBase(id, ptgArea);
        break;
      case ptgMemAreaN:
      case ptgMemNoMemN:
        // Their plain forms are longer; a reference computed by its subexpression, not
        // cached, is the same size and means the same to a reader.
        t[at] = withBase(id, ptgMemFunc);
        break;
      default:
        break;
    }
    at += size;
  }
  return t;
}

}  // namespace

std::optional<std::vector<uint8_t>> expandedAt(std::span<const uint8_t> tokens, SharedBase base) {
  return plain(tokens, base);
}

std::optional<std::vector<uint8_t>> inNameForm(std::span<const uint8_t> tokens) {
  return plain(tokens, std::nullopt);
}

}  // namespace kelda::biff
