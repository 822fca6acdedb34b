/*
 * Turns the tab number each sheet keeps into a table from tab to present sheet position, skipping
 * sheets whose tab is negative or beyond the list.
 */
#include "kelda/model/sheet_tabs.h"

#include "kelda/model/workbook.h"

namespace kelda {

std::vector<int32_t> sheetsByTab(const CXLSReadWrite& book) {
  const std::vector<std::u16string>& tabs = book.formulaLinks.tabs;
  std::vector<int32_t> now(tabs.size(), -1);
  for (size_t i = 0; i < book.worksheets.size(); ++i) {
    const CWorksheet& sheet = *book.worksheets.at(i);
    const int32_t tab = sheet.cells().store().formulas().tab();
    if (tab < 0 || size_t(tab) >= now.size()) continue;
    int32_t& at = now[size_t(tab)];
    // Names are compared exactly, and a tie leaves the earlier sheet in place.
    if (at < 0 || (sheet.Name() == tabs[size_t(tab)] &&
                   book.worksheets.at(size_t(at))->Name() != tabs[size_t(tab)]))
      at = int32_t(i);
  }
  return now;
}

}  // namespace kelda
