#pragma once
// One manual page break: horizontal ("Kelda.HPageBreak.NEW", an entry of
// HORIZONTALPAGEBREAKS: the page breaks above Row, across FirstCol..LastCol) or
// vertical ("Kelda.VPageBreak.NEW", an entry of VERTICALPAGEBREAKS: the page
// breaks left of Col, across FirstRow..LastRow). Each is at once an automation
// object and the stored element of its collection. Plain stored values, no check.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/dispatch_table.h"
#include "kelda/platform/automation/object_safety.h"

namespace kelda {

class CHPageBreak final : public automation::SafeObject {
 public:
  struct Fields {
    int32_t row = 0;
    std::u16string key;
    int32_t firstCol = 0;
    int32_t lastCol = 255;
    // Add's equality: the key compared exactly and the three numbers.
    bool operator==(const Fields&) const = default;
  };

  int32_t Row() const { return f_.row; }
  void SetRow(int32_t value) { f_.row = value; }
  std::u16string Key() const { return f_.key; }
  void SetKey(const std::u16string& value) { f_.key = value; }
  int32_t FirstCol() const { return f_.firstCol; }
  void SetFirstCol(int32_t value) { f_.firstCol = value; }
  int32_t LastCol() const { return f_.lastCol; }
  void SetLastCol(int32_t value) { f_.lastCol = value; }

  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }
  bool operator==(const CHPageBreak& other) const { return f_ == other.f_; }
  Ref<CHPageBreak> clone() const;

  const automation::DispatchTable& dispatchTable() const override;

 private:
  Fields f_;
};

class CVPageBreak final : public automation::SafeObject {
 public:
  struct Fields {
    int32_t col = 0;
    std::u16string key;
    int32_t firstRow = 0;
    int32_t lastRow = 65535;
    // Add's equality: the key compared exactly and the three numbers.
    bool operator==(const Fields&) const = default;
  };

  int32_t Col() const { return f_.col; }
  void SetCol(int32_t value) { f_.col = value; }
  std::u16string Key() const { return f_.key; }
  void SetKey(const std::u16string& value) { f_.key = value; }
  int32_t FirstRow() const { return f_.firstRow; }
  void SetFirstRow(int32_t value) { f_.firstRow = value; }
  int32_t LastRow() const { return f_.lastRow; }
  void SetLastRow(int32_t value) { f_.lastRow = value; }

  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }
  bool operator==(const CVPageBreak& other) const { return f_ == other.f_; }
  Ref<CVPageBreak> clone() const;

  const automation::DispatchTable& dispatchTable() const override;

 private:
  Fields f_;
};

}  // namespace kelda
