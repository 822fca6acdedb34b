// Formulas that cannot be read, said once each at the end of the read: every formula cell
// whose tokens the decompiler cannot read or that points to a shared, array or table formula
// the file does not hold, and every defined name whose formula cannot be read. They keep
// their cached values; their formula text is the unreadable form. A shared formula is read
// once for all the cells that use it.
#include <algorithm>
#include <unordered_map>

#include "kelda/biff/formula/decompiler.h"
#include "kelda/biff/formula/references.h"
#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/model/cell_store.h"
#include "kelda/model/workbook.h"
#include "kelda/platform/automation/bstr.h"

namespace kelda::biff {

namespace {

constexpr int32_t kFormulaRecord = 0x0006, kNameRecord = 0x0018;

// Why the tokens cannot be read; empty when they can. Whether they can does not depend on
// what their references name, so no links are needed.
std::string unreadable(const FormulaSource& f) {
  if (f.kind == FormulaSource::Kind::Table) return {};
  const formula::Decompiled d = formula::decompile(
      {f.tokens, f.extra}, {formula::dialectOf(f.fileFormat), {}, formula::Style::A1, false, -1},
      formula::FormulaContext());
  return d.ok ? std::string() : d.diagnostic;
}

}  // namespace

void reportUnreadableFormulas(CXLSRead& rd, const std::string& stream) {
  CXLSReadWrite& book = rd.book();
  auto warn = [&](int32_t number, const char* name, std::string found, const char* done) {
    rd.diagnostics().add(
        {Severity::Warning, stream, number, name, -1, std::move(found), std::string(done)});
  };
  std::unordered_map<const FormulaSource*, std::string> verdicts;
  for (size_t s = 0; s < book.worksheets.size(); ++s) {
    const CWorksheet* sheet = book.worksheets.at(s);
    const SheetFormulas& formulas = sheet->cells().store().formulas();
    std::vector<uint32_t> keys;
    keys.reserve(formulas.size());
    for (const auto& entry : formulas.cells()) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    for (uint32_t key : keys) {
      const FormulaSource* f = formulas.find(key);
      std::string why;
      if (!f) {
        if (!formulas.dangling(key)) continue;
        why = "it points to a shared, array or table formula the file does not hold";
      } else {
        auto [it, added] = verdicts.try_emplace(f);
        if (added) it->second = unreadable(*f);
        if (it->second.empty()) continue;
        why = it->second;
      }
      const std::string cell =
          toUtf8(formula::columnLetters(key & 0xFF)) + std::to_string((key >> 8) + 1);
      warn(kFormulaRecord, "FORMULA",
           "the formula of " + toUtf8(sheet->Name()) + "!" + cell + " cannot be read: " + why,
           "the cell keeps its cached value");
    }
  }
  for (const auto& n : book.names.elements()) {
    if (!n->source()) continue;
    const std::string why = unreadable(*n->source());
    if (!why.empty())
      warn(kNameRecord, "NAME",
           "the formula of the name " + toUtf8(n->fields().name) + " cannot be read: " + why,
           "the name refers to nothing");
  }
}

}  // namespace kelda::biff
