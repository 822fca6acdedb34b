#pragma once
// One merged rectangle ("Kelda.MergedCell.NEW"; one reference of a MERGEDCELLS
// record). At once an automation object and the stored element of MergedCells.
// The bounds are stored unchecked: a first bound may lie after its last.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/dispatch_table.h"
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

  // ---- automation members (no default member) ----
  std::u16string Key() const { return f_.key; }
  void SetKey(const std::u16string& value) { f_.key = value; }
  int32_t FirstRow() const { return f_.firstRow; }
  void SetFirstRow(int32_t value) { f_.firstRow = value; }
  int32_t FirstCol() const { return f_.firstCol; }
  void SetFirstCol(int32_t value) { f_.firstCol = value; }
  int32_t LastRow() const { return f_.lastRow; }
  void SetLastRow(int32_t value) { f_.lastRow = value; }
  int32_t LastCol() const { return f_.lastCol; }
  void SetLastCol(int32_t value) { f_.lastCol = value; }

  // ---- C++ API ----
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }
  bool operator==(const CMergedCell& other) const { return f_ == other.f_; }
  Ref<CMergedCell> clone() const;

  const automation::DispatchTable& dispatchTable() const override;

 private:
  Fields f_;
};

}  // namespace kelda
