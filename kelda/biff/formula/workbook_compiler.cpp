#include "kelda/biff/formula/workbook_compiler.h"

#include <utility>
#include <vector>

#include "kelda/biff/formula/compiler.h"
#include "kelda/biff/formula/workbook_formulas.h"
#include "kelda/model/workbook.h"

namespace kelda::biff {

namespace {

using formula::CompileContext;

constexpr size_t kMostEntries = 0xFFFF;  // what a 16-bit index reaches

// The workbook's sheets and names, as one formula sees them. What it adds to the link
// tables are appends, undone by rollback() when the text does not compile.
class LinksContext final : public CompileContext {
 public:
  LinksContext(CXLSReadWrite& book, std::u16string_view sheet)
      : book_(book),
        links_(book.formulaLinks),
        sheet_(sheet),
        tabs_(links_.tabs.size()),
        books_(links_.books.size()),
        ranges_(links_.sheetRanges.size()),
        names_(links_.definedNames.size()) {}

  std::optional<uint16_t> sheetReference(std::u16string_view first,
                                         std::u16string_view last) override {
    CWorksheet* a = worksheet(first);
    CWorksheet* b = worksheet(last);
    if (!a || !b) return std::nullopt;
    std::optional<int32_t> ta = tabOf(*a), tb = tabOf(*b);
    if (!ta || !tb) return std::nullopt;
    if (*ta > *tb) std::swap(ta, tb);
    const uint16_t self = selfBook();
    const SheetRange range{self, uint16_t(*ta), uint16_t(*tb)};
    for (size_t i = 0; i < links_.sheetRanges.size(); ++i) {
      const SheetRange& r = links_.sheetRanges[i];
      if (r.book == range.book && r.first == range.first && r.last == range.last)
        return uint16_t(i);
    }
    if (links_.sheetRanges.size() >= kMostEntries) return std::nullopt;
    links_.sheetRanges.push_back(range);
    return uint16_t(links_.sheetRanges.size() - 1);
  }

  std::optional<uint16_t> definedName(std::u16string_view name) override {
    // A name local to the formula's sheet hides a workbook-wide one of the same name.
    const CName* found = nullptr;
    for (const auto& n : book_.names.elements()) {
      const CName::Fields& f = n->fields();
      if (!sameName(f.name, name)) continue;
      if (f.sheet.empty() && f.sheetIndex < 0) {
        if (!found) found = n.get();
      } else if (!sheet_.empty() && sameName(n->Sheet(), sheet_)) {
        found = n.get();
        break;
      }
    }
    if (!found) return std::nullopt;
    return nameIndex(found->fields());
  }

  std::optional<uint16_t> sheetName(std::u16string_view sheet, std::u16string_view name) override {
    for (const auto& n : book_.names.elements()) {
      const CName::Fields& f = n->fields();
      if (!f.sheet.empty() && sameName(f.name, name) && sameName(n->Sheet(), sheet))
        return nameIndex(f);
    }
    return std::nullopt;
  }

  // The position of the formula's sheet among the link tables' sheets, or -1.
  int32_t formulaTab() {
    CWorksheet* sheet = sheet_.empty() ? nullptr : worksheet(sheet_);
    return sheet ? tabOf(*sheet).value_or(-1) : -1;
  }

  // The 1-based index formulas use for a defined name, added when missing.
  std::optional<uint16_t> nameIndex(const CName::Fields& f) {
    auto& names = links_.definedNames;
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i].sheet == f.sheetIndex && sameName(names[i].name, f.name)) return uint16_t(i + 1);
    if (names.size() >= kMostEntries) return std::nullopt;
    names.push_back({f.name, f.sheetIndex});
    return uint16_t(names.size());
  }

  void rollback() {
    links_.tabs.resize(tabs_);
    links_.books.resize(books_);
    links_.sheetRanges.resize(ranges_);
    links_.definedNames.resize(names_);
    for (auto it = placed_.rbegin(); it != placed_.rend(); ++it)
      it->first->cells().store().formulas().setTab(it->second);
  }

  // The position of a sheet among the link tables' sheets: the one it was read at, else
  // one added for it, which the sheet keeps (the writer finds the sheets of the tables'
  // entries so, wherever they are then and whatever their names). A workbook that was not
  // read from a file gets its sheets in their order first.
  std::optional<int32_t> tabOf(CWorksheet& sheet) {
    auto& tabs = links_.tabs;
    if (tabs.empty())
      for (const auto& s : book_.worksheets.elements()) place(*s);
    const int32_t tab = sheet.cells().store().formulas().tab();
    if (tab >= 0 && size_t(tab) < tabs.size()) return tab;
    if (tabs.size() >= 0xFFFE) return std::nullopt;  // 0xFFFE and 0xFFFF mean other things
    return place(sheet);
  }

 private:
  CWorksheet* worksheet(std::u16string_view name) const {
    for (const auto& s : book_.worksheets.elements())
      if (sameName(s->Name(), name)) return s.get();
    return nullptr;
  }

  // Adds the sheet to the tables' sheets as the sheet it is now.
  int32_t place(CWorksheet& sheet) {
    links_.tabs.push_back(sheet.Name());
    const int32_t tab = int32_t(links_.tabs.size() - 1);
    SheetFormulas& formulas = sheet.cells().store().formulas();
    placed_.push_back({&sheet, formulas.tab()});
    formulas.setTab(tab);
    return tab;
  }

  // The SUPBOOK of this workbook, added when missing.
  uint16_t selfBook() {
    for (size_t i = 0; i < links_.books.size(); ++i)
      if (links_.books[i].kind == ExternalBook::Kind::Self) return uint16_t(i);
    links_.books.push_back({});
    return uint16_t(links_.books.size() - 1);
  }

  CXLSReadWrite& book_;
  FormulaLinks& links_;
  std::u16string_view sheet_;
  size_t tabs_, books_, ranges_, names_;
  std::vector<std::pair<CWorksheet*, int32_t>> placed_;  // sheets given a tab, and their old one
};

class WorkbookCompiler final : public FormulaCompiler {
 public:
  CompiledFormula compile(CXLSReadWrite& book, std::u16string_view sheet, std::u16string_view text,
                          Use use) const override {
    LinksContext context(book, sheet);
    const formula::Compiled c = formula::compile(
        text, context, use == Use::Name ? formula::Target::Name : formula::Target::Cell);
    CompiledFormula out;
    if (!c.ok) {
      context.rollback();
      out.position = c.position;
      out.message = c.message;
      return out;
    }
    auto source = std::make_shared<FormulaSource>();
    source->fileFormat = 8;
    source->tokens.assign(c.tokens.begin(), c.tokens.end());
    source->extra.assign(c.extra.begin(), c.extra.end());
    source->calculated = false;
    out.source = std::move(source);
    out.tab = context.formulaTab();
    return out;
  }

  std::string nameProblem(std::u16string_view name) const override {
    return formula::definedNameProblem(name);
  }
};

}  // namespace

const FormulaCompiler& workbookFormulaCompiler() {
  static const WorkbookCompiler compiler;
  return compiler;
}

void useWorkbookFormulas(FormulaLinks& links) {
  links.renderer = &workbookFormulaRenderer();
  links.compiler = &workbookFormulaCompiler();
}

}  // namespace kelda::biff
