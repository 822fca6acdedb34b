#pragma once
// One hyperlink ("Kelda.Hyperlink.NEW"): a cell range with a link target of one of
// four kinds, an optional place inside the target, a display text, a target frame
// and a screen tip. All plain stored values with no check and no side effect. At
// once an automation object and the stored element of a worksheet's Hyperlinks.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/field.h"
#include "kelda/platform/automation/object_safety.h"

namespace kelda {

// XlHyperlinkType: what Address names.
enum XlHyperlinkType : uint8_t {
  xlHyperlinkNone = 0,
  xlHyperlinkURL = 1,
  xlHyperlinkFile = 2,
  xlHyperlinkUNC = 3,
  xlHyperlinkWorkbook = 4,
};

// The stored fields; all of them take part in equality (strings exactly).
struct HyperlinkFields {
  uint8_t type = xlHyperlinkNone;
  int32_t firstRow = 0;
  int32_t lastRow = 0;
  int32_t firstCol = 0;
  int32_t lastCol = 0;
  std::u16string address;     // URL, file or UNC path; empty for a workbook link
  std::u16string subAddress;  // the place inside the target
  std::u16string targetFrame;
  std::u16string textToDisplay;
  std::u16string screenTip;
  bool operator==(const HyperlinkFields&) const = default;
};

class CHyperlink final : public automation::SafeObject {
 private:
  HyperlinkFields f_;

 public:
  CHyperlink() = default;
  explicit CHyperlink(HyperlinkFields fields) : f_(std::move(fields)) {}

  // ---- automation members ----
  KELDA_FIELD(Type, f_.type);
  KELDA_FIELD(FirstRow, f_.firstRow);
  KELDA_FIELD(FirstCol, f_.firstCol);
  KELDA_FIELD(LastRow, f_.lastRow);
  KELDA_FIELD(LastCol, f_.lastCol);
  KELDA_FIELD(Address, f_.address);
  KELDA_FIELD(SubAddress, f_.subAddress);
  KELDA_FIELD(TargetFrame, f_.targetFrame);
  KELDA_FIELD(TextToDisplay, f_.textToDisplay);
  KELDA_FIELD(ScreenTip, f_.screenTip);

  // ---- C++ API ----
  const HyperlinkFields& fields() const { return f_; }
  HyperlinkFields& fields() { return f_; }

  bool operator==(const CHyperlink& other) const { return f_ == other.f_; }
  Ref<CHyperlink> clone() const { return make<CHyperlink>(f_); }

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
