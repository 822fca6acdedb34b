#pragma once
// Where the sheets that formulas count are now. The formula links count sheets by tab:
// the place a sheet was read at, or the one it was given when a host's formula first
// named it, which the sheet keeps (SheetFormulas::tab). A sheet keeps its tab when it is
// renamed or moved, and takes it away when it is removed, so a reference follows its
// sheet by identity, as Excel's references do. The writer writes the references so and
// the formula text is shown so.
#include <cstdint>
#include <vector>

namespace kelda {

class CXLSReadWrite;

// The position now of the sheet of each tab (in links.tabs order), -1 for a sheet that
// was removed. Of two sheets with one tab (a copy of the sheet's cells), the one that
// still has the name the tab was read with wins, else the first. One pass over the sheets.
std::vector<int32_t> sheetsByTab(const CXLSReadWrite& book);

}  // namespace kelda
