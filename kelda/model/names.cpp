/*
 * Defines a workbook's names from text and finds them by key. Add sorts out its automation
 * arguments and passes text to define, which splits off the sheet, checks the name, compiles the
 * formula and then changes the collection. matchesKey splits keys the same way, so a name is found
 * under the text that defined it. Names hold a plain pointer to the workbook, which define sets
 * and which is cleared on removal and in the destructor.
 */
#include "kelda/model/names.h"

#include "kelda/ids.h"
#include "kelda/model/cell_formula.h"
#include "kelda/model/formula_compiler.h"
#include "kelda/model/formula_renderer.h"
#include "kelda/model/workbook.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/failure.h"

namespace kelda {

namespace {

struct QualifiedName {
  std::u16string sheet;  // empty for a workbook-wide name
  std::u16string name;
};

// "Rate", "Sheet1!Rate" or "'My Sheet'!Rate".
QualifiedName split(std::u16string_view text) {
  // The last '!' divides the text, so a quoted sheet name may contain one: "'A!B'!Rate" gives A!B
  // and Rate.
  const size_t bang = text.rfind(u'!');
  if (bang == std::u16string_view::npos) return {{}, std::u16string(text)};
  std::u16string_view sheet = text.substr(0, bang);
  std::u16string plain;
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (sheet.size() >= 2 && sheet.front() == u'\'' && sheet.back() == u'\'') {
    sheet = sheet.substr(1, sheet.size() - 2);
    for (size_t i = 0; i < sheet.size(); ++i) {
      plain += sheet[i];
      // A doubled quote stands for one: 'It''s' gives It's.
      if (sheet[i] == u'\'' && i + 1 < sheet.size() && sheet[i + 1] == u'\'') ++i;
    }
  } else {
    plain = sheet;
  }
  return {std::move(plain), std::u16string(text.substr(bang + 1))};
}

// A constant given without '=' as the formula text of that constant.
std::u16string constantFormula(std::u16string_view text) {
  // Text becomes a string literal with its quotes doubled: say "hi" gives ="say ""hi""". Blank
  // takes the same path, so empty text gives ="".
  const TextConstant c = constantOf(text);
  if (c.kind != TextConstant::Kind::Text && c.kind != TextConstant::Kind::Blank)
    return u"=" + std::u16string(text);
  std::u16string quoted = u"=\"";
  for (char16_t ch : text) {
    quoted += ch;
    if (ch == u'"') quoted += ch;
  }
  return quoted + u"\"";
}

}  // namespace

CNames::~CNames() {
  for (auto& n : items_) n->setWorkbook(nullptr);
}

bool CNames::matchesKey(const CName& n, std::u16string_view key) const {
  // A key without a sheet is compared with the bare name, so "Rate" also matches a Rate local to
  // some sheet.
  if (sameName(n.Key(), key)) return true;
  const QualifiedName q = split(key);
  return !q.sheet.empty() && sameName(n.Key(), q.name) && sameName(n.Sheet(), q.sheet);
}

int32_t CNames::Add(const Variant& name, const Variant& refersTo, const Variant& visible) {
  // With an object as the first argument, the second is the collection key and not a formula.
  if (IUnknown* element = automation::objectOf(name.get()))
    return KeyedCollection::Add(static_cast<IDispatch*>(element), refersTo);
  if (refersTo.isMissing()) throwInvalidArg("Names.Add takes a name and the formula it refers to");
  return define(automation::toString(name.get()), automation::toString(refersTo.get()),
                visible.isMissing() ? true : automation::toBool(visible.get()));
}

int32_t CNames::define(std::u16string_view text, std::u16string_view refersTo, bool visible) {
  CXLSReadWrite* book = workbook_;
  if (!book) throwInvalidArg("only the Names of a workbook define names");
  const FormulaCompiler* compiler = book->formulaLinks.compiler;
  if (!compiler) throw Error(status::kUnexpected, "this workbook has no formula compiler");
  QualifiedName q = split(text);
  // Tests for the '!' and not for a non-empty sheet, so "!Rate" is not quietly taken as a
  // workbook-wide name.
  if (text.find(u'!') != std::u16string_view::npos) {
    const CWorksheet* sheet = nullptr;
    for (const auto& s : book->worksheets.elements())
      if (sameName(s->Name(), q.sheet)) sheet = s.get();
    if (!sheet)
      throwInvalidArg("the workbook holds no sheet \"" + toUtf8(q.sheet) + "\" for the name \"" +
                      toUtf8(text) + "\"");
    // Takes the sheet's own spelling, so "sheet1!Rate" is stored under Sheet1.
    q.sheet = sheet->Name();
  }
  // Comes before compiling, because a successful compile may add to the workbook's link tables.
  if (std::string problem = compiler->nameProblem(q.name); !problem.empty())
    throwInvalidArg("\"" + toUtf8(q.name) + "\" cannot be a defined name: " + problem);

  const std::u16string formula = !refersTo.empty() && refersTo[0] == u'='
                                     ? std::u16string(refersTo)
                                     : constantFormula(refersTo);
  CompiledFormula c = compiler->compile(*book, q.sheet, formula, FormulaCompiler::Use::Name);
  if (!c.source) throwInvalidArg(formulaProblem(formula, c.position, c.message));

  // A name already defined with this scope gets the new formula.
  int32_t at = -1;
  for (size_t i = 0; i < items_.size() && at < 0; ++i) {
    const CName& n = *items_[i];
    // Both parts must match: Rate and Sheet1!Rate are separate names. A match keeps its position,
    // which matters because formulas count names by their order.
    if (sameName(n.fields().name, q.name) && sameName(n.Sheet(), q.sheet)) at = int32_t(i);
  }
  if (at < 0) {
    Ref<CName> n = make<CName>();
    // Print_Area and the others are the built-in names, in their own spelling.
    for (std::u16string_view b : kBuiltInNames)
      if (sameName(q.name, b)) {
        q.name = b;
        n->fields().builtIn = true;
      }
    n->fields().name = q.name;
    n->fields().sheet = q.sheet;
    // The tab index lets CName::Sheet follow later renames of the sheet.
    n->fields().sheetIndex = q.sheet.empty() ? -1 : c.tab;
    at = append(std::move(n));
  }
  CName& n = *items_[size_t(at)];
  n.fields().visible = visible;
  // Reads c.source, so it must run before the move below. This text is what RefersTo falls back on
  // once the name is detached from the workbook.
  n.fields().refersTo = book->formulaLinks.renderer
                            ? book->formulaLinks.renderer->nameFormula(*book, *c.source).text
                            : formula;
  n.setSource(std::move(c.source));
  // Also needed for an existing name, since assigning RefersTo detaches it.
  n.setWorkbook(book);
  return at;
}

const automation::DispatchTable& CNames::dispatchTable() const {
  using namespace automation;
  static const DispatchTable table(IID_INames, u"INames", commonMembers(),
                                   {
                                       method<&CNames::Add>(2, u"Add", 2),
                                   });
  return table;
}

}  // namespace kelda
