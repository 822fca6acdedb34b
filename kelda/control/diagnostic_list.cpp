/*
 * Converts diagnostics to UTF-16 sentences once, when they are assigned, so that Count and Item
 * serve a host from the list's own copy.
 */
#include "kelda/control/diagnostic_list.h"

#include "kelda/ids.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/dispatch_table.h"
#include "kelda/platform/automation/error.h"

namespace kelda {

void CDiagnosticList::assign(const Diagnostics& diagnostics) {
  sentences_.clear();
  // The extra slot is for the closing sentence, which counts as an item: with 3 kept and 2
  // dropped, Count() is 4 and Item(3) begins "and 2 more".
  sentences_.reserve(diagnostics.items().size() + 1);
  for (const Diagnostic& d : diagnostics.items()) sentences_.push_back(fromUtf8(d.sentence()));
  if (diagnostics.dropped() > 0) {
    sentences_.push_back(fromUtf8("and " + std::to_string(diagnostics.dropped()) +
                                  " more diagnostics, counted but not kept"));
  }
}

std::u16string CDiagnosticList::Item(int32_t index) const {
  // Refusing negatives here keeps the cast to size_t below from turning -1 into a huge index; an
  // empty list refuses every index.
  if (index < 0 || index >= Count()) {
    throw Error(DISP_E_BADINDEX, "no diagnostic " + std::to_string(index) + " (there are " +
                                     std::to_string(Count()) + ")");
  }
  return sentences_[size_t(index)];
}

const automation::DispatchTable& CDiagnosticList::dispatchTable() const {
  using namespace automation;
  using C = CDiagnosticList;
  // Built on the first call and shared by all instances; DISPID_VALUE makes Item the default
  // member.
  static const DispatchTable table(IID_IDiagnostics, u"IDiagnostics",
                                   {
                                       readOnly<&C::Item>(DISPID_VALUE, u"Item"),
                                       readOnly<&C::Count>(1, u"Count"),
                                   });
  return table;
}

}  // namespace kelda
