/*
 * Finds the column format covering a given column and publishes the collection's members to
 * automation, adding its own entries to the shared ones.
 */
#include "kelda/layout/column_formats.h"

#include "kelda/ids.h"

namespace kelda {

CColumnFormat* CColumnFormats::ItemByColumn(int32_t col) const {
  if (col < 0) return nullptr;
  for (const auto& format : items_) {
    const auto& f = format->fields();
    // The casts wrap bounds outside 0..65535: a stored range 2..65537 becomes 2..1 and matches
    // nothing, while -1 as LastCol becomes 65535 and leaves the range open-ended.
    if (uint16_t(f.firstCol) <= col && col <= uint16_t(f.lastCol)) return format.get();
  }
  return nullptr;
}

const automation::DispatchTable& CColumnFormats::dispatchTable() const {
  using namespace automation;
  using C = CColumnFormats;
  static const DispatchTable table(IID_IColumnFormats, u"IColumnFormats", commonMembers(),
                                   {
                                       method<&C::ItemByColumn>(2, u"ItemByColumn"),
                                       method<&C::Add>(3, u"Add", 1),
                                       method<&C::Remove>(4, u"Remove"),
                                       method<&C::Clear>(5, u"Clear"),
                                   });
  return table;
}

}  // namespace kelda
