#pragma once
// A worksheet's outline settings (the GUTS record and the outline bits of WSBOOL).
// Embedded in the worksheet, whose reference count it shares. Plain stored values.
#include <cstdint>

#include "kelda/platform/automation/field.h"

namespace kelda {

// XlSummayRowLocation and XlSummayColLocation.
enum : uint8_t { xlOutlineAbove = 0, xlOutlineBelow = 1 };
enum : uint8_t { xlOutlineLeft = 0, xlOutlineRight = 1 };

class COutlineSettings final : public automation::Object {
 public:
  struct Fields {
    bool automaticStyles = false;            // WSBOOL fApplyStyles
    uint8_t summaryRow = xlOutlineBelow;     // WSBOOL fRowSumsBelow
    uint8_t summaryColumn = xlOutlineRight;  // WSBOOL fColSumsRight
    int32_t rowOutlinesWidth = 0;            // GUTS dxRwGut
    int32_t columnOutlinesHeight = 0;        // GUTS dyColGut
    int32_t visibleRowLevels = 0;            // GUTS iLevelRwMac
    int32_t visibleColumnLevels = 0;         // GUTS iLevelColMac
  };

 private:
  Fields f_;

 public:
  explicit COutlineSettings(automation::Object* owner) : Object(owner) {}

  // ---- automation members ----
  KELDA_FIELD(AutomaticStyles, f_.automaticStyles);
  KELDA_FIELD(SummaryRow, f_.summaryRow);
  KELDA_FIELD(SummaryColumn, f_.summaryColumn);
  KELDA_FIELD(RowOutlinesWidth, f_.rowOutlinesWidth);
  KELDA_FIELD(ColumnOutlinesHeight, f_.columnOutlinesHeight);
  KELDA_FIELD(VisibleRowLevels, f_.visibleRowLevels);
  KELDA_FIELD(VisibleColumnLevels, f_.visibleColumnLevels);

  // ---- C++ API ----
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
