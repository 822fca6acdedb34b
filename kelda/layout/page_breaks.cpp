/*
 * Hands automation clients the member table of each break collection: the shared collection
 * members with nothing added, under the interface id and name of its direction.
 */
#include "kelda/layout/page_breaks.h"

#include "kelda/ids.h"

namespace kelda {

const automation::DispatchTable& CHPageBreaks::dispatchTable() const {
  static const automation::DispatchTable table(IID_IHPageBreaks, u"IHPageBreaks", commonMembers(),
                                               {});
  return table;
}

const automation::DispatchTable& CVPageBreaks::dispatchTable() const {
  static const automation::DispatchTable table(IID_IVPageBreaks, u"IVPageBreaks", commonMembers(),
                                               {});
  return table;
}

}  // namespace kelda
