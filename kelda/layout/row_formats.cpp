#include "kelda/layout/row_formats.h"

#include "kelda/ids.h"

namespace kelda {

const automation::DispatchTable& CRowFormats::dispatchTable() const {
  using namespace automation;
  // _NewEnum is served, though the interface does not declare it.
  static const DispatchTable table(
      IID_IRowFormats, u"IRowFormats", commonMembers(),
      {
          hidden(readOnly<&CRowFormats::_NewEnum>(DISPID_NEWENUM, u"_NewEnum")),
      });
  return table;
}

}  // namespace kelda
