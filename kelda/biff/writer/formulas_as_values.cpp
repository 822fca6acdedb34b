#include "kelda/biff/writer/formulas_as_values.h"

#include <numeric>

namespace kelda::biff {

const char* reasonText(FormulasAsValues::Reason why) {
  switch (why) {
    case FormulasAsValues::EarlierVersion:
      return "of tokens of an earlier file version";
    case FormulasAsValues::Damaged:
      return "of damaged tokens";
    case FormulasAsValues::Dangling:
      return "of a shared, array or table formula the workbook no longer holds";
    case FormulasAsValues::RemovedName:
      return "that refer to a name not written";
    case FormulasAsValues::MissingLink:
      return "that refer to a sheet or link entry the workbook does not hold";
    case FormulasAsValues::TooLong:
      return "too long for a record";
    case FormulasAsValues::kReasons:
      break;
  }
  return "";
}

size_t FormulasAsValues::total() const {
  return std::accumulate(formulas.begin(), formulas.end(), size_t(0));
}

std::string FormulasAsValues::summary() const {
  std::string out;
  if (const size_t n = total()) {
    out = std::to_string(n) + (n == 1 ? " formula (" : " formulas (");
    bool first = true;
    for (size_t i = 0; i < kReasons; ++i) {
      if (formulas[i] == 0) continue;
      if (!first) out += ", ";
      first = false;
      out += std::to_string(formulas[i]) + " " + reasonText(Reason(i));
    }
    out += ")";
  }
  if (namesWithoutFormula) {
    if (!out.empty()) out += ", ";
    out += std::to_string(namesWithoutFormula) + (namesWithoutFormula == 1
                                                      ? " defined name without its formula"
                                                      : " defined names without their formula");
  }
  return out;
}

Diagnostics FormulasAsValues::diagnostics() const {
  Diagnostics d;
  for (size_t i = 0; i < kReasons; ++i)
    if (formulas[i])
      d.add({Severity::Warning, "Workbook", 0x0006, "FORMULA", -1,
             std::to_string(formulas[i]) + (formulas[i] == 1 ? " formula " : " formulas ") +
                 reasonText(Reason(i)),
             "written as their cached values"});
  if (namesWithoutFormula)
    d.add({Severity::Warning, "Workbook", 0x0018, "NAME", -1,
           std::to_string(namesWithoutFormula) +
               " defined names whose formula cannot be written (damaged, or of an earlier "
               "file version)",
           "written without it"});
  return d;
}

}  // namespace kelda::biff
