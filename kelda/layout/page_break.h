#pragma once
// One manual page break: horizontal ("Kelda.HPageBreak.NEW", an entry of
// HORIZONTALPAGEBREAKS: the page breaks above Row, across FirstCol..LastCol) or
// vertical ("Kelda.VPageBreak.NEW", an entry of VERTICALPAGEBREAKS: the page
// breaks left of Col, across FirstRow..LastRow). Each is at once an automation
// object and the stored element of its collection. Plain stored values, no check.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/field.h"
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

 private:
  Fields f_;

 public:
  KELDA_FIELD(Row, f_.row);
  KELDA_FIELD(Key, f_.key);
  KELDA_FIELD(FirstCol, f_.firstCol);
  KELDA_FIELD(LastCol, f_.lastCol);

  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }
  bool operator==(const CHPageBreak& other) const { return f_ == other.f_; }
  Ref<CHPageBreak> clone() const;

  const automation::DispatchTable& dispatchTable() const override;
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

 private:
  Fields f_;

 public:
  KELDA_FIELD(Col, f_.col);
  KELDA_FIELD(Key, f_.key);
  KELDA_FIELD(FirstRow, f_.firstRow);
  KELDA_FIELD(LastRow, f_.lastRow);

  Fields& fields() { return f_; }
  const Fields& fields() const { return f_; }
  bool operator==(const CVPageBreak& other) const { return f_ == other.f_; }
  Ref<CVPageBreak> clone() const;

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
