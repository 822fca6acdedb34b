#pragma once
// The showcase workbook: every feature the writer carries, built through the object
// model, with what each peer reader must find in it.
#include <string>
#include <vector>

#include "kelda/control/control.h"

namespace kelda::test {

struct ExpectedCell {
  int sheet, row, col;
  std::string value;   // as the dumps print it: n:1.5, s:text, b:true, e:7, blank
  std::string format;  // the number format string ("General" for id 0)
  bool bold;
};

struct Showcase {
  Ref<CKeldaCtrl> ctl;
  std::vector<std::string> sheetNames;
  std::vector<ExpectedCell> cells;
};

Showcase makeShowcase();

}  // namespace kelda::test
