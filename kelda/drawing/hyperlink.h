#pragma once
// One hyperlink ("Kelda.Hyperlink.NEW"): a cell range with a link target of one of
// four kinds, an optional place inside the target, a display text, a target frame
// and a screen tip. All plain stored values with no check and no side effect. At
// once an automation object and the stored element of a worksheet's Hyperlinks.
#include <cstdint>
#include <string>

#include "kelda/platform/automation/dispatch_table.h"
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
 public:
  CHyperlink() = default;
  explicit CHyperlink(HyperlinkFields fields) : f_(std::move(fields)) {}

  // ---- automation members ----
  uint8_t Type() const { return f_.type; }
  void SetType(uint8_t value) { f_.type = value; }
  int32_t FirstRow() const { return f_.firstRow; }
  void SetFirstRow(int32_t value) { f_.firstRow = value; }
  int32_t FirstCol() const { return f_.firstCol; }
  void SetFirstCol(int32_t value) { f_.firstCol = value; }
  int32_t LastRow() const { return f_.lastRow; }
  void SetLastRow(int32_t value) { f_.lastRow = value; }
  int32_t LastCol() const { return f_.lastCol; }
  void SetLastCol(int32_t value) { f_.lastCol = value; }
  std::u16string Address() const { return f_.address; }
  void SetAddress(const std::u16string& value) { f_.address = value; }
  std::u16string SubAddress() const { return f_.subAddress; }
  void SetSubAddress(const std::u16string& value) { f_.subAddress = value; }
  std::u16string TargetFrame() const { return f_.targetFrame; }
  void SetTargetFrame(const std::u16string& value) { f_.targetFrame = value; }
  std::u16string TextToDisplay() const { return f_.textToDisplay; }
  void SetTextToDisplay(const std::u16string& value) { f_.textToDisplay = value; }
  std::u16string ScreenTip() const { return f_.screenTip; }
  void SetScreenTip(const std::u16string& value) { f_.screenTip = value; }

  // ---- C++ API ----
  const HyperlinkFields& fields() const { return f_; }
  HyperlinkFields& fields() { return f_; }

  bool operator==(const CHyperlink& other) const { return f_ == other.f_; }
  Ref<CHyperlink> clone() const { return make<CHyperlink>(f_); }

  const automation::DispatchTable& dispatchTable() const override;

 private:
  HyperlinkFields f_;
};

}  // namespace kelda
