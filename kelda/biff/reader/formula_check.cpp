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
      {f.tokens, f.extra},
      {formula::dialectOf(f.fileFormat), {}, formula::Style::A1, true, -1, false},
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
  // The verdict on a shared, array or table formula, which many cells use.
  std::unordered_map<const FormulaSource*, std::string> groups;
  for (size_t s = 0; s < book.worksheets.size(); ++s) {
    const CWorksheet* sheet = book.worksheets.at(s);
    const SheetFormulas& formulas = sheet->cells().store().formulas();
    std::vector<std::pair<uint32_t, std::string>> failed;
    for (const auto& [key, entry] : formulas.cells()) {
      std::string why;
      const FormulaSource* f = entry.own ? entry.own.get() : formulas.find(key);
      if (!f) {
        if (!formulas.dangling(key)) continue;
        why = "it points to a shared, array or table formula the file does not hold";
      } else if (entry.own) {
        why = unreadable(*f);
      } else {
        auto [it, added] = groups.try_emplace(f);
        if (added) it->second = unreadable(*f);
        why = it->second;
      }
      if (!why.empty()) failed.push_back({key, std::move(why)});
    }
    // In cell order, rows first.
    std::sort(failed.begin(), failed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, why] : failed)
      warn(kFormulaRecord, "FORMULA",
           "the formula of " + toUtf8(sheet->Name()) + "!" +
               toUtf8(formula::columnLetters(key & 0xFF)) + std::to_string((key >> 8) + 1) +
               " cannot be read: " + why,
           "the cell keeps its cached value");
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
