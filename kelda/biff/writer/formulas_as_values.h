#pragma once
// What a write could not keep of the formulas: the formulas written as their cached values,
// counted by why, and the defined names written without their formula. A write fills it
// and hands it to the caller, who reports it (never silently).
//
//   const FormulasAsValues& lost = writer.formulasAsValues();
//   if (lost.total()) log(lost.summary());  // "3 formulas (2 of damaged tokens, 1 ...)"
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "kelda/platform/diagnostics.h"

namespace kelda::biff {

struct FormulasAsValues {
  enum Reason : uint8_t {
    EarlierVersion,  // tokens of a BIFF2-BIFF7 file the writer cannot turn into BIFF8 ones
    Damaged,         // tokens that do not parse: an unknown token or one cut short
    Dangling,        // a cell of a shared, array or table formula the workbook no longer holds
    RemovedName,     // a reference to a defined name that is not written
    MissingLink,     // a reference to a sheet or external-name entry the workbook does not hold
    TooLong,         // tokens and data longer than a record holds
    kReasons,
  };
  std::array<size_t, kReasons> formulas{};
  // Defined names written without their formula (tokens of an earlier version, damaged).
  size_t namesWithoutFormula = 0;

  void count(Reason why) { ++formulas[why]; }
  size_t total() const;
  // "3 formulas (2 of damaged tokens, 1 of tokens of an earlier version)", with ", 1 defined
  // name without its formula" after it when one was; empty when nothing was lost.
  std::string summary() const;
  // The same as warnings, one per reason: "record FORMULA (0x0006) in Workbook: 2 formulas
  // of damaged tokens: written as their cached values".
  Diagnostics diagnostics() const;
};

// "of damaged tokens": why a formula was written as its value, as summary() says it.
const char* reasonText(FormulasAsValues::Reason why);

}  // namespace kelda::biff
