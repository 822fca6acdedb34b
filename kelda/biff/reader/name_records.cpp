// Defined names (NAME records): the name, its sheet, whether it is hidden, and its
// formula's tokens. Formulas count the records in file order, so every one is kept for
// them; the Names collection shows all but the hidden names that stand for functions
// of later Excel versions ("_xlfn.").
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "kelda/biff/formula/workbook_compiler.h"
#include "kelda/biff/formula/workbook_formulas.h"
#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/text.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/record_reader.h"
#include "kelda/biff/records.h"
#include "kelda/model/formula_renderer.h"
#include "kelda/model/workbook.h"

namespace kelda::biff {

namespace {

constexpr uint16_t kHidden = 0x0001, kBuiltIn = 0x0020;

struct Layout {
  uint16_t flags;
  size_t nameAt, nameLength, cce;
  uint16_t tab;        // 1-based sheet of a sheet-local name, 0 for the workbook
  size_t textsLength;  // BIFF5: the menu, description, help and status texts after the formula
};

Layout layoutOf(const CXLSRead& rd, const Record& r) {
  if (rd.version() >= 4)
    return {r.u16(0), 14,
            r.u8(3),  r.u16(4),
            r.u16(8), rd.version() >= 6 ? 0u : size_t(r.u8(10)) + r.u8(11) + r.u8(12) + r.u8(13)};
  if (r.number == rec::kNameBiff34 || rd.version() >= 2)
    return {r.u16(0), 6, r.u8(3), r.u16(4), 0, 0};
  return {r.u8(0), 5, r.u8(3), r.u8(4), 0, 0};  // BIFF2
}

}  // namespace

void onName(CXLSRead& rd, const Record& r) {
  const Layout l = layoutOf(rd, r);
  // A long formula goes on in CONTINUE records: the name, the tokens and the data after
  // them are read across those.
  ContinuedData d(rd.records(), r, l.nameAt);
  std::vector<uint8_t> joinedName, joinedTokens, joinedExtra;
  std::u16string name;
  if (rd.version() >= 6) {
    const bool wide = d.u8() & 1;
    d.chars(name, l.nameLength, wide);
  } else {
    name = rd.text8(d.bytes(l.nameLength, joinedName));
  }
  const std::span<const uint8_t> tokens = d.bytes(l.cce, joinedTokens);
  const std::span<const uint8_t> extra = d.bytes(d.bytesAhead(), joinedExtra);
  const bool builtIn = l.flags & kBuiltIn;
  if (builtIn && !name.empty() && name[0] < std::size(kBuiltInNames))
    name = std::u16string(kBuiltInNames[name[0]]);
  const int32_t sheet = int32_t(l.tab) - 1;

  auto source = std::make_shared<FormulaSource>();
  source->fileFormat = uint8_t(rd.version());
  source->tokens.assign(tokens.begin(), tokens.end());
  source->extra.assign(extra.begin(),
                       extra.end() - ptrdiff_t(std::min(l.textsLength, extra.size())));

  CXLSReadWrite& book = rd.book();
  book.formulaLinks.definedNames.push_back({name, sheet});
  if ((l.flags & kHidden) && name.starts_with(u"_xlfn.")) return;
  Ref<CName> n = make<CName>();
  n->fields().name = name;
  n->fields().visible = !(l.flags & kHidden);
  n->fields().sheetIndex = sheet;
  n->fields().builtIn = builtIn;
  n->setSource(std::move(source));
  n->setWorkbook(&book);
  book.names.append(std::move(n));
}

void finishFormulas(CXLSRead& rd) {
  CXLSReadWrite& book = rd.book();
  FormulaLinks& links = book.formulaLinks;
  links.tabs = rd.sheetNames();
  links.unkeptTabs.assign(links.tabs.size(), true);
  for (const auto& sheet : book.worksheets.elements()) {
    const int32_t tab = sheet->cells().store().formulas().tab();
    if (tab >= 0 && size_t(tab) < links.unkeptTabs.size()) links.unkeptTabs[size_t(tab)] = false;
  }
  links.codePage = rd.codePage();
  useWorkbookFormulas(links);
  for (const auto& n : book.names.elements()) {
    auto& f = n->fields();
    if (f.sheetIndex >= 0 && size_t(f.sheetIndex) < links.tabs.size())
      f.sheet = links.tabs[size_t(f.sheetIndex)];
    if (n->source() && !n->source()->tokens.empty())
      f.refersTo = links.renderer->nameFormula(book, *n->source()).text;
  }
}

}  // namespace kelda::biff
