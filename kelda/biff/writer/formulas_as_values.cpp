/*
 * Turns the two tallies of lost formulas, one for cells and one for defined names, into totals, a
 * one-line text and a list of warnings. The results are computed from the maps at each call, so
 * they reflect whatever has been counted so far.
 */
#include "kelda/biff/writer/formulas_as_values.h"

namespace kelda::biff {

namespace {

size_t sum(const std::map<std::string, size_t>& counts) {
  size_t n = 0;
  for (const auto& [why, count] : counts) n += count;
  return n;
}

// Follows the map's order, sorted by reason text and not by count; the separator goes before every
// entry but the first.
std::string reasons(const std::map<std::string, size_t>& counts) {
  std::string out;
  for (const auto& [why, count] : counts)
    out += (out.empty() ? "" : "; ") + std::to_string(count) + ": " + why;
  return out;
}

}  // namespace

size_t FormulasAsValues::total() const {
  return sum(formulas);
}

size_t FormulasAsValues::namesWithoutFormula() const {
  return sum(names);
}

std::string FormulasAsValues::summary() const {
  std::string out;
  if (const size_t n = total())
    out = std::to_string(n) + (n == 1 ? " formula (" : " formulas (") + reasons(formulas) + ")";
  // The comma appears only after a formula part, so with names alone the text starts at their
  // count.
  if (const size_t n = namesWithoutFormula())
    out += (out.empty() ? "" : ", ") + std::to_string(n) +
           (n == 1 ? " defined name without its formula ("
                   : " defined names without their formula (") +
           reasons(names) + ")";
  return out;
}

Diagnostics FormulasAsValues::diagnostics() const {
  // Formula warnings come first, then names; with nothing counted the list stays empty.
  Diagnostics d;
  for (const auto& [why, count] : formulas)
    d.add({Severity::Warning, "Workbook", 0x0006, "FORMULA", -1,
           std::to_string(count) + (count == 1 ? " formula: " : " formulas: ") + why,
           "written as their cached values"});
  for (const auto& [why, count] : names)
    d.add({Severity::Warning, "Workbook", 0x0018, "NAME", -1,
           std::to_string(count) + (count == 1 ? " defined name: " : " defined names: ") + why,
           "written without their formula"});
  return d;
}

}  // namespace kelda::biff
