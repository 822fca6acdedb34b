#pragma once
// What a write could not keep of the formulas: the formulas written as their cached values,
// counted by why, and the defined names written without their formula. A write fills it
// and hands it to the caller, who reports it (never silently).
//
//   const FormulasAsValues& lost = writer.formulasAsValues();
//   if (lost.total()) log(lost.summary());
//   // "3 formulas (2: BIFF5/7: a token that runs past the end of the tokens; 1: ...)"
#include <cstddef>
#include <map>
#include <string>

#include "kelda/platform/diagnostics.h"

namespace kelda::biff {

struct FormulasAsValues {
  // Reasons the writer itself gives; the translation of tokens gives others.
  static constexpr const char* kDangling =
      "a cell of a shared, array or table formula the workbook no longer holds";
  static constexpr const char* kTooLong = "tokens and data longer than a record holds";
  static constexpr const char* kDamaged = "BIFF8: a token that runs past the end of the tokens";

  // Formulas written as values, by reason.
  std::map<std::string, size_t> formulas;
  // Defined names written without their formula, by reason.
  std::map<std::string, size_t> names;

  void count(const std::string& why) { ++formulas[why]; }
  size_t total() const;
  size_t namesWithoutFormula() const;
  // "3 formulas (2: reason; 1: reason)", then ", 1 defined name without its formula (...)"
  // when one was; empty when nothing was lost.
  std::string summary() const;
  // The same as warnings, one per reason: "record FORMULA (0x0006) in Workbook: 2 formulas:
  // reason: written as their cached values".
  Diagnostics diagnostics() const;
};

}  // namespace kelda::biff
