/*
 * Publishes the merged ranges to automation with the shared collection members alone, so the
 * type's own list is empty.
 */
#include "kelda/layout/merged_cells.h"

#include "kelda/ids.h"

namespace kelda {

const automation::DispatchTable& CMergedCells::dispatchTable() const {
  static const automation::DispatchTable table(IID_IMergedCells, u"IMergedCells", commonMembers(),
                                               {});
  return table;
}

}  // namespace kelda
