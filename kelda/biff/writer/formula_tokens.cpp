#include "kelda/biff/writer/formula_tokens.h"

#include <cstring>

#include "kelda/biff/formula/token_layout.h"
#include "kelda/biff/writer/link_table.h"

namespace kelda::biff {

namespace {

using namespace formula;
using Reason = FormulasAsValues::Reason;

uint16_t get16(const std::vector<uint8_t>& t, size_t at) {
  return uint16_t(t[at] | t[at + 1] << 8);
}
void put16(std::vector<uint8_t>& t, size_t at, uint16_t v) {
  t[at] = uint8_t(v);
  t[at + 1] = uint8_t(v >> 8);
}
void put32(std::vector<uint8_t>& t, size_t at, uint32_t v) {
  put16(t, at, uint16_t(v));
  put16(t, at + 2, uint16_t(v >> 16));
}

// The token id of another base with the same operand class.
uint8_t withBase(uint8_t id, uint8_t base) {
  return uint8_t((id & 0x60) | (base & 0x1F));
}

// A row and a column field of a relative reference (2.1 of the BIFF8 address layout) made
// those of a plain reference at `base`: relative parts are offsets (row int16, column the
// low byte as int8); absolute parts stay.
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

WrittenTokens writtenTokens(std::span<const uint8_t> tokens, const LinkTable& links,
                            std::optional<SharedBase> shared) {
  WrittenTokens w;
  w.tokens.assign(tokens.begin(), tokens.end());
  auto refuse = [&](Reason why) {
    w.refused = why;
    w.tokens.clear();
    return w;
  };
  if (tokens.empty()) return refuse(Reason::Damaged);
  std::vector<uint8_t>& t = w.tokens;
  for (size_t at = 0; at < t.size();) {
    const size_t size = tokenSize(Dialect::Biff8, t, at);
    if (size == 0) return refuse(Reason::Damaged);
    const uint8_t id = t[at];
    switch (baseOf(id)) {
      case ptgExp:
      case ptgTbl:  // only ever the one token of a cell of a group, which is written apart
        return refuse(Reason::Damaged);
      case ptgName: {
        const uint32_t index = links.nameIndex(get16(t, at + 1));
        if (index == 0) return refuse(Reason::RemovedName);
        put32(t, at + 1, index);
        break;
      }
      case ptgNameX: {
        const uint16_t ixti = get16(t, at + 1);
        if (!links.hasSheetEntry(ixti)) return refuse(Reason::MissingLink);
        if (links.ownBookEntry(ixti)) {  // a name of this workbook, by its NAME index
          const uint32_t index = links.nameIndex(get16(t, at + 3));
          if (index == 0) return refuse(Reason::RemovedName);
          put32(t, at + 3, index);
        }
        break;
      }
      case ptgRef3d:
      case ptgArea3d:
      case ptgRefErr3d:
      case ptgAreaErr3d:
        if (!links.hasSheetEntry(get16(t, at + 1))) return refuse(Reason::MissingLink);
        break;
      case ptgRefN:
        if (shared) {
          resolve(t, at + 1, at + 3, *shared);
          t[at] = withBase(id, ptgRef);
        }
        break;
      case ptgAreaN:
        if (shared) {
          resolve(t, at + 1, at + 5, *shared);
          resolve(t, at + 3, at + 7, *shared);
          t[at] = withBase(id, ptgArea);
        }
        break;
      case ptgMemAreaN:
      case ptgMemNoMemN:
        // Their plain forms are longer; a reference computed by its sub-expression, not
        // cached, is the same size and means the same to a reader.
        if (shared) t[at] = withBase(id, ptgMemFunc);
        break;
      default:
        break;
    }
    at += size;
  }
  return w;
}

}  // namespace kelda::biff
