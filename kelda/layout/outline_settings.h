#pragma once
// A worksheet's outline settings (the GUTS record and the outline bits of WSBOOL).
// Embedded in the worksheet, whose reference count it shares. Plain stored values.
#include <cstdint>

#include "kelda/platform/automation/dispatch_table.h"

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

  explicit COutlineSettings(automation::Object* owner) : Object(owner) {}

  // ---- automation members ----
  bool AutomaticStyles() const { return f_.automaticStyles; }
  void SetAutomaticStyles(bool value) { f_.automaticStyles = value; }
  uint8_t SummaryRow() const { return f_.summaryRow; }
  void SetSummaryRow(uint8_t value) { f_.summaryRow = value; }
  uint8_t SummaryColumn() const { return f_.summaryColumn; }
  void SetSummaryColumn(uint8_t value) { f_.summaryColumn = value; }
  int32_t RowOutlinesWidth() const { return f_.rowOutlinesWidth; }
  void SetRowOutlinesWidth(int32_t value) { f_.rowOutlinesWidth = value; }
  int32_t ColumnOutlinesHeight() const { return f_.columnOutlinesHeight; }
  void SetColumnOutlinesHeight(int32_t value) { f_.columnOutlinesHeight = value; }
  int32_t VisibleRowLevels() const { return f_.visibleRowLevels; }
  void SetVisibleRowLevels(int32_t value) { f_.visibleRowLevels = value; }
  int32_t VisibleColumnLevels() const { return f_.visibleColumnLevels; }
  void SetVisibleColumnLevels(int32_t value) { f_.visibleColumnLevels = value; }

  // ---- C++ API ----
  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }

  const automation::DispatchTable& dispatchTable() const override;

 private:
  Fields f_;
};

}  // namespace kelda
