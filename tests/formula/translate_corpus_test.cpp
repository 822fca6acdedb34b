// Our decompiler as the oracle of the translation to BIFF8: for every formula cell and
// defined name of every corpus file, the text of the original tokens (read with the file's
// own links) equals the text of the translated tokens (read with the links a BIFF8 writer
// hands out), in A1 and in R1C1 style. The counts and every reason a formula is not
// translated are printed.
#include <gtest/gtest.h>

#include <iostream>
#include <map>

#include "kelda/biff/formula/decompiler.h"
#include "kelda/biff/formula/token_layout.h"
#include "kelda/biff/formula/workbook_formulas.h"
#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/formula/biff8_view.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

using namespace biff::formula;

// Where the jumps of IF and CHOOSE and the lengths of ptgMem subexpressions land, in token
// order: the id of the token there without its class, 0 at the end; -1 inside a token.
std::vector<int> landings(std::span<const uint8_t> t, Dialect d) {
  std::vector<int> at(t.size() + 1, -1);
  std::vector<std::pair<size_t, size_t>> tokens;  // start, size
  for (size_t i = 0, n; i < t.size() && (n = tokenSize(d, t, i)) != 0; i += n) {
    at[i] = baseOf(t[i]);
    tokens.push_back({i, n});
  }
  at[t.size()] = 0;
  auto le16 = [&](size_t i) { return size_t(t[i] | t[i + 1] << 8); };
  std::vector<int> out;
  auto land = [&](size_t target) { out.push_back(target < at.size() ? at[target] : -1); };
  const size_t head = d == Dialect::Biff2 ? 3 : 4;
  for (const auto& [i, n] : tokens) {
    const uint8_t base = baseOf(t[i]);
    if (base == ptgAttr) {
      const size_t data = d == Dialect::Biff2 ? t[i + 2] : le16(i + 2);
      if (t[i + 1] & attrChoose)
        for (size_t k = 0; k <= data; ++k) land(i + head + le16(i + head + 2 * k));
      else if (t[i + 1] & attrIf)
        land(i + n + data);
      else if (t[i + 1] & attrGoto)
        land(i + n + data + 1);
    } else if (base >= ptgMemArea && base <= ptgMemFunc && n == 7) {
      land(i + n + le16(i + 5));
    } else if ((base == ptgMemFunc || base == ptgMemAreaN || base == ptgMemNoMemN) && n == 3) {
      land(i + n + le16(i + 1));
    }
  }
  return out;
}

struct Tally {
  size_t formulas = 0, translated = 0, unreadable = 0, jumps = 0;
  // Of readable formulas not translated: how many, and the first place met.
  std::map<std::string, std::pair<size_t, std::string>> reasons;
  std::vector<std::string> wrong;
};

// One book's formulas, translated for one written workbook.
class BookCheck {
 public:
  BookCheck(const CXLSReadWrite& book, const std::string& file, Tally& tally)
      : book_(book), file_(file), tally_(tally), view_(book.formulaLinks) {}

  void formula(const FormulaSource& f, BaseCell base, int32_t sheet, const std::string& where) {
    ++tally_.formulas;
    const Dialect d = dialectOf(f.fileFormat);
    const WorkbookContext read(book_.formulaLinks);
    const Decompiled before =
        decompile({f.tokens, f.extra}, {d, base, Style::A1, true, sheet}, read);
    auto [it, added] = done_.try_emplace(&f);
    if (added) it->second = toBiff8(f, book_.formulaLinks, view_);
    const Translation& t = it->second;
    if (!before.ok) {
      ++tally_.unreadable;
      if (t.ok) tally_.wrong.push_back(where + ": unreadable tokens were translated");
      return;
    }
    if (!t.ok) {
      auto& [count, first] = tally_.reasons[t.reason];
      if (count++ == 0) first = where;
      return;
    }
    const std::vector<int> jumps = landings(f.tokens, d);
    if (landings(t.tokens, Dialect::Biff8) != jumps)
      tally_.wrong.push_back(where + ": a jump lands elsewhere after the translation");
    if (added) tally_.jumps += jumps.size();
    // In both styles: R1C1 text shows the offsets of relative references as stored.
    const WorkbookContext written(view_.links());
    bool same = true;
    for (Style style : {Style::A1, Style::R1C1}) {
      const Decompiled was = decompile({f.tokens, f.extra}, {d, base, style, true, sheet}, read);
      const Decompiled is =
          decompile({t.tokens, t.extra}, {Dialect::Biff8, base, style, true, sheet}, written);
      if (is.ok && is.text == was.text) continue;
      same = false;
      tally_.wrong.push_back(where + ": " + toUtf8(was.text) + " became " +
                             (is.ok ? toUtf8(is.text) : is.diagnostic));
    }
    if (same) ++tally_.translated;
  }

  void run() {
    for (size_t s = 0; s < book_.worksheets.size(); ++s) {
      const SheetFormulas& formulas = book_.worksheets.at(s)->cells().store().formulas();
      for (const auto& [key, entry] : formulas.cells()) {
        const FormulaSource* f = formulas.find(key);
        if (!f || f->kind == FormulaSource::Kind::Table) continue;
        const uint32_t row = key >> 8, col = key & 0xFF;
        const bool array = f->kind == FormulaSource::Kind::Array;
        const BaseCell base = array ? BaseCell{f->firstRow, f->firstCol} : BaseCell{row, col};
        formula(*f, base, formulas.tab(),
                file_ + " sheet " + std::to_string(s) + " R" + std::to_string(row + 1) + "C" +
                    std::to_string(col + 1));
      }
    }
    for (const auto& n : book_.names.elements())
      if (n->source() && !n->source()->tokens.empty())
        formula(*n->source(), {}, -1, file_ + " name " + toUtf8(n->fields().name));
  }

 private:
  const CXLSReadWrite& book_;
  const std::string& file_;
  Tally& tally_;
  Biff8View view_;
  std::map<const FormulaSource*, Translation> done_;
};

const char* versionName(int fileFormat) {
  static const char* names[] = {"?", "BIFF2", "BIFF3", "BIFF4", "BIFF5", "BIFF7", "BIFF8"};
  return names[fileFormat >= 1 && fileFormat <= 6 ? fileFormat : 0];
}

TEST(TranslateCorpus, EveryFormulaReadsTheSameAfterTranslation) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  std::map<int, Tally> byVersion;
  for (const auto& file : corpusFiles()) {
    auto ctl = make<CKeldaCtrl>();
    try {
      if (ctl->read(fromUtf8(file.string())).outcome != biff::ReadOutcome::Read) continue;
    } catch (const std::exception&) {
      continue;
    }
    const CXLSReadWrite& book = ctl->workbook();
    BookCheck(book, file.filename().string(), byVersion[book.fileFormat]).run();
  }
  size_t readable = 0;
  for (const auto& [version, t] : byVersion) {
    std::cout << versionName(version) << ": " << t.formulas << " formulas, " << t.translated
              << " translated to the same text (" << t.jumps << " jumps), " << t.unreadable
              << " unreadable\n";
    for (const auto& [reason, met] : t.reasons) {
      std::cout << "  not translated " << met.first << ": " << reason << " (first " << met.second
                << ")\n";
      // A DDE or OLE link stands for no sheet a BIFF8 3-D reference can name.
      if (reason != "BIFF8: a 3-D reference into an add-in or a link")
        ADD_FAILURE() << "a kind of refusal not met before: " << reason;
    }
    for (const std::string& w : t.wrong) ADD_FAILURE() << w;
    if (version < 6) {
      // Every readable formula of the earlier versions is translated.
      EXPECT_EQ(t.translated, t.formulas - t.unreadable) << versionName(version);
      readable += t.translated;
    }
  }
  // The BIFF2-BIFF7 files of the corpus hold formulas of every earlier layout.
  EXPECT_GT(readable, 0u);
}

}  // namespace
}  // namespace kelda::test
