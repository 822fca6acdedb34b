#include "kelda/biff/formula/token_layout.h"

#include <array>

namespace kelda::biff::formula {

namespace {

// Fixed sizes by base id for one dialect; 0 is no token, kVariable a token whose size
// its own fields give (ptgStr, ptgAttr).
constexpr uint8_t kVariable = 0xFF;

struct Sizes {
  std::array<uint8_t, 0x40> bytes{};
};

// The sizes every dialect shares: operators, constants, and the class-carrying tokens
// as BIFF3-BIFF7 have them.
constexpr Sizes common(uint8_t exp) {
  Sizes s;
  s.bytes[ptgExp] = s.bytes[ptgTbl] = exp;
  for (uint8_t id = ptgAdd; id <= ptgMissArg; ++id) s.bytes[id] = 1;
  s.bytes[ptgStr] = s.bytes[ptgAttr] = kVariable;
  s.bytes[ptgErr] = s.bytes[ptgBool] = 2;
  s.bytes[ptgInt] = 3;
  s.bytes[ptgNum] = 9;
  s.bytes[ptgArray] = 8;
  s.bytes[ptgRef] = s.bytes[ptgRefErr] = s.bytes[ptgRefN] = 4;
  s.bytes[ptgArea] = s.bytes[ptgAreaErr] = s.bytes[ptgAreaN] = 7;
  s.bytes[ptgMemArea] = s.bytes[ptgMemErr] = s.bytes[ptgMemNoMem] = 7;
  s.bytes[ptgMemFunc] = s.bytes[ptgMemAreaN] = s.bytes[ptgMemNoMemN] = 3;
  return s;
}

constexpr Sizes biff2() {
  Sizes s = common(4);
  s.bytes[ptgSheet] = 8;
  s.bytes[ptgEndSheet] = 4;
  s.bytes[ptgFunc] = 2;
  s.bytes[ptgFuncVar] = 3;
  s.bytes[ptgFuncCE] = 3;
  s.bytes[ptgName] = 8;
  s.bytes[ptgMemArea] = s.bytes[ptgMemErr] = s.bytes[ptgMemNoMem] = 5;
  s.bytes[ptgMemFunc] = s.bytes[ptgMemAreaN] = s.bytes[ptgMemNoMemN] = 2;
  return s;
}

constexpr Sizes biff3(bool wideFunctionIds) {
  Sizes s = common(5);
  s.bytes[ptgSheet] = 11;
  s.bytes[ptgEndSheet] = 5;
  s.bytes[ptgFunc] = wideFunctionIds ? 3 : 2;
  s.bytes[ptgFuncVar] = wideFunctionIds ? 4 : 3;
  if (!wideFunctionIds) s.bytes[ptgFuncCE] = 3;
  s.bytes[ptgName] = 11;
  return s;
}

constexpr Sizes biff5() {
  Sizes s = common(5);
  s.bytes[ptgFunc] = 3;
  s.bytes[ptgFuncVar] = 4;
  s.bytes[ptgName] = 15;
  s.bytes[ptgNameX] = 25;
  s.bytes[ptgRef3d] = s.bytes[ptgRefErr3d] = 18;
  s.bytes[ptgArea3d] = s.bytes[ptgAreaErr3d] = 21;
  return s;
}

constexpr Sizes biff8() {
  Sizes s = common(5);
  s.bytes[ptgElf] = 6;
  s.bytes[ptgFunc] = 3;
  s.bytes[ptgFuncVar] = 4;
  s.bytes[ptgName] = 5;
  s.bytes[ptgRef] = s.bytes[ptgRefErr] = s.bytes[ptgRefN] = 5;
  s.bytes[ptgArea] = s.bytes[ptgAreaErr] = s.bytes[ptgAreaN] = 9;
  s.bytes[ptgNameX] = s.bytes[ptgRef3d] = s.bytes[ptgRefErr3d] = 7;
  s.bytes[ptgArea3d] = s.bytes[ptgAreaErr3d] = 11;
  return s;
}

constexpr std::array<Sizes, 5> kSizes = {biff2(), biff3(false), biff3(true), biff5(), biff8()};

}  // namespace

size_t tokenSize(Dialect dialect, std::span<const uint8_t> tokens, size_t at) {
  if (at >= tokens.size() || tokens[at] >= 0x80) return 0;
  const uint8_t base = baseOf(tokens[at]);
  const size_t left = tokens.size() - at;
  size_t size = kSizes[size_t(dialect)].bytes[base];
  auto byte = [&](size_t k) -> size_t { return at + k < tokens.size() ? tokens[at + k] : 0; };
  if (size == kVariable) {
    if (left < 2) return 0;
    if (base == ptgStr) {
      // The count of characters, then (BIFF8) a flags byte whose bit 0 means 16-bit ones.
      if (dialect != Dialect::Biff8)
        size = 2 + byte(1);
      else
        size = left < 3 ? 0 : 3 + byte(1) * ((byte(2) & 1) ? 2 : 1);
    } else {
      // ptgAttr: an option byte and a data field (one byte in BIFF2, two after it); a
      // choose carries a table of one more offset than it has choices.
      const size_t head = dialect == Dialect::Biff2 ? 3 : 4;
      if (left < head) return 0;
      size = head;
      if (byte(1) & attrChoose) {
        const size_t n = dialect == Dialect::Biff2 ? byte(2) : byte(2) | byte(3) << 8;
        size += 2 * (n + 1);
      }
    }
  }
  return size != 0 && size <= left ? size : 0;
}

}  // namespace kelda::biff::formula
