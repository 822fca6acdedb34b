// Arbitrary bytes as formula tokens: the first byte picks the dialect, the style and
// where the tokens end and the data after them begins. The decompiler must read them
// without a fault, give either text or the one unreadable form with a reason, give the same
// verdict when it makes no text, and make no more text than the bytes allow (the longest
// piece one byte can give is bounded).
#include <cstdint>
#include <cstdlib>
#include <span>

#include "kelda/biff/formula/decompiler.h"

using namespace kelda::biff::formula;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t pick = data[0];
  const Dialect dialects[] = {Dialect::Biff2, Dialect::Biff3, Dialect::Biff4, Dialect::Biff5,
                              Dialect::Biff8};
  Options o;
  o.dialect = dialects[pick % 5];
  o.style = pick & 0x08 ? Style::R1C1 : Style::A1;
  o.spaces = pick & 0x10;
  o.base = {uint32_t(data[1]) * 257, uint32_t(data[1])};
  std::span<const uint8_t> rest(data + 2, size - 2);
  const size_t split = rest.empty() ? 0 : rest.size() * (pick >> 5) / 7;
  const Expression e{rest.first(split), rest.subspan(split)};
  const Decompiled d = decompile(e, o, FormulaContext());
  if (!d.ok && (d.text != kUnreadable || d.diagnostic.empty())) std::abort();
  // Reading without text gives the same verdict.
  o.text = false;
  const Decompiled v = decompile(e, o, FormulaContext());
  if (v.ok != d.ok || v.diagnostic != d.diagnostic) std::abort();
  // A blank recorded by one ptgAttr is at most 255 characters from 4 bytes; everything
  // else gives far fewer characters per byte.
  if (d.text.size() > 64 * size + 16) std::abort();
  return 0;
}
