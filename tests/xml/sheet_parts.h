#pragma once
// The parts of a worksheet the XML export writes besides its cells, as text for comparisons.
#include <string>

#include "kelda/model/worksheet.h"

namespace kelda::test {

// What a sheet holds of comments (shown or not), hyperlinks, panes, print settings and page
// breaks, one line each: what reading its export back must give again. Comments and hyperlinks in
// the order of their cells (the export writes them with their cells), without those it says it
// leaves out (a second one at a cell, one under a merged range); a pane's first row or column only
// beside a split across it; margins to 12 digits (inches and points convert both ways); where the
// comments are printed only when they are; a hyperlink's display text and frame, which the
// format does not hold, are left out.
std::string sheetParts(const CWorksheet& sheet);

}  // namespace kelda::test
