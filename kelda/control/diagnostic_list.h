#pragma once
// The diagnostics of the control's last read as a host sees them (interface IDiagnostics):
// Count, and Item(i) giving the i-th one's sentence (zero-based), read only.
//
//   ctl->Read(u"q1.xls");
//   for (int32_t i = 0; i < ctl->Diagnostics()->Count(); ++i) log(ctl->Diagnostics()->Item(i));
#include <cstdint>
#include <string>
#include <vector>

#include "kelda/platform/automation/object.h"
#include "kelda/platform/diagnostics.h"

namespace kelda {

class CDiagnosticList final : public automation::Object {
 public:
  explicit CDiagnosticList(automation::Object* owner) : Object(owner) {}

  // Replaces the sentences with those of `diagnostics`; when some were counted but not kept,
  // a last sentence says how many.
  void assign(const Diagnostics& diagnostics);
  void clear() { sentences_.clear(); }

  int32_t Count() const { return int32_t(sentences_.size()); }
  // The sentence at `index`; DISP_E_BADINDEX outside 0 to Count() - 1.
  std::u16string Item(int32_t index) const;

  const automation::DispatchTable& dispatchTable() const override;

 private:
  std::vector<std::u16string> sentences_;
};

}  // namespace kelda
