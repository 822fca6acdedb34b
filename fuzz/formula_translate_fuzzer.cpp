// Arbitrary bytes as formula tokens of any version, translated to BIFF8: the first byte picks
// the version and the kind of formula and where the tokens end and the data after them
// begins; the links hold sheets, EXTERNSHEET records or entries, SUPBOOKs and names for the
// indexes to resolve against. The translation must end without a fault, give a reason when
// it refuses, give tokens that read as BIFF8 when it does not, and make no more than 4 bytes
// per input byte.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "kelda/biff/formula/decompiler.h"
#include "kelda/biff/formula/translate.h"

using namespace kelda;
using namespace kelda::biff::formula;

namespace {

// Hands out entries and names by count; refuses every fifth question.
class CountingTarget final : public TranslationTarget {
 public:
  std::optional<uint16_t> ownSheets(uint16_t, uint16_t) override { return next(); }
  std::optional<uint16_t> externalSheets(std::u16string_view, std::u16string_view,
                                         std::u16string_view) override {
    return next();
  }
  std::optional<uint16_t> definedName(uint16_t index) override {
    if (!next()) return std::nullopt;
    return index;
  }
  std::optional<std::pair<uint16_t, uint16_t>> externalName(int32_t, uint16_t index) override {
    const auto ixti = next();
    if (!ixti) return std::nullopt;
    return std::pair{*ixti, index};
  }

 private:
  std::optional<uint16_t> next() {
    if (++asked_ % 5 == 0) return std::nullopt;
    return uint16_t(asked_);
  }
  uint32_t asked_ = 0;
};

FormulaLinks links(bool biff8) {
  FormulaLinks l;
  l.tabs = {u"One", u"Two", u"Three"};
  l.definedNames = {{u"a", -1}, {u"b", 1}};
  l.codePage = 1252;
  if (biff8) {
    l.books = {{ExternalBook::Kind::Self, {}, {}, {}, {}},
               {ExternalBook::Kind::AddIn, {}, {}, {}, {{u"F", 0}}},
               {ExternalBook::Kind::External, u"B.xls", u"B.xls", {u"S"}, {{u"n", 0}}}};
    l.sheetRanges = {{0, 0, 1}, {1, 0xFFFE, 0xFFFE}, {2, 0, 0}, {2, 0xFFFF, 0xFFFF}, {0, 9, 9}};
  } else {
    l.externSheets = {{ExternSheet::Kind::Sheet, {}, u"Two", {}, {}},
                      {ExternSheet::Kind::External, u"B.xls", u"S", {{u"n", 0}}, {}},
                      {ExternSheet::Kind::OwnSheet, {}, {}, {}, {}},
                      {ExternSheet::Kind::Workbook, {}, {}, {{u"F", 0}}, {}}};
  }
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t pick = data[0];
  static const FormulaLinks early = links(false), late = links(true);
  FormulaSource f;
  f.fileFormat = uint8_t(1 + pick % 6);
  f.kind = pick & 0x08 ? FormulaSource::Kind::Shared : FormulaSource::Kind::Cell;
  std::span<const uint8_t> rest(data + 1, size - 1);
  const size_t split = rest.empty() ? 0 : rest.size() * (pick >> 4) / 15;
  f.tokens.assign(rest.begin(), rest.begin() + ptrdiff_t(split));
  f.extra.assign(rest.begin() + ptrdiff_t(split), rest.end());
  CountingTarget target;
  const Translation t = toBiff8(f, f.fileFormat == 6 ? late : early, target);
  if (!t.ok) {
    if (t.reason.empty() || !t.tokens.empty()) std::abort();
    return 0;
  }
  if (t.tokens.size() + t.extra.size() > 4 * size + 16) std::abort();
  const Decompiled d = decompile({t.tokens, t.extra}, {Dialect::Biff8, {7, 7}, Style::A1, true, 0},
                                 FormulaContext());
  if (!d.ok) std::abort();
  return 0;
}
