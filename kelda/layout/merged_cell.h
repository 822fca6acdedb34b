#pragma once
// One merged rectangle ("Kelda.MergedCell.NEW"; one reference of a MERGEDCELLS
// record). At once an automation object and the stored element of MergedCells.
// The bounds are stored unchecked: a first bound may lie after its last.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/field.h"
#include "kelda/platform/automation/object_safety.h"

namespace kelda {

class CMergedCell final : public automation::SafeObject {
 public:
  struct Fields {
    std::u16string key;
    int32_t firstRow = 0;  // zero-based, inclusive
    int32_t firstCol = 0;
    int32_t lastRow = 0;
    int32_t lastCol = 0;
    // Add's equality: the key compared exactly and the four bounds.
    bool operator==(const Fields&) const = default;
  };

 private:
  Fields f_;

 public:
  // ---- automation members (no default member) ----
  KELDA_FIELD(Key, f_.key);
  KELDA_FIELD(FirstRow, f_.firstRow);
  KELDA_FIELD(FirstCol, f_.firstCol);
  KELDA_FIELD(LastRow, f_.lastRow);
  KELDA_FIELD(LastCol, f_.lastCol);

  // ---- C++ API ----
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }
  bool operator==(const CMergedCell& other) const { return f_ == other.f_; }
  Ref<CMergedCell> clone() const;

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
