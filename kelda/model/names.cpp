#include "kelda/model/names.h"

#include "kelda/ids.h"

namespace kelda {

const automation::DispatchTable& CNames::dispatchTable() const {
  static const automation::DispatchTable table(IID_INames, u"INames", commonMembers(), {});
  return table;
}

}  // namespace kelda
