#pragma once
// One cell comment ("Kelda.Comment"): a text attached to a cell, the name of its author
// (a BIFF8 note's or an XML comment's; empty when unknown) and whether it is shown at all
// times rather than only while the pointer rests on its cell. Text, Row and Col are plain
// stored values with no check and no side effect. At once an automation object and the
// stored element of a worksheet's Comments.
#include <cstdint>
#include <string>

#include "kelda/drawing/anchor_object.h"
#include "kelda/platform/automation/field.h"
#include "kelda/platform/automation/object_safety.h"

namespace kelda {

class CComment final : public automation::SafeObject, public CAnchorObject {
 private:
  std::u16string text_;
  std::u16string author_;
  int32_t row_ = 0;
  int32_t col_ = 0;
  bool visible_ = false;

 public:
  CComment() = default;
  CComment(std::u16string text, int32_t row, int32_t col)
      : text_(std::move(text)), row_(row), col_(col) {}

  KELDA_FIELD(Text, text_);
  KELDA_FIELD(Row, row_);
  KELDA_FIELD(Col, col_);

  const std::u16string& author() const { return author_; }
  void setAuthor(std::u16string author) { author_ = std::move(author); }
  // Shown at all times (a note's "show comment"); hidden until pointed at by default.
  // Visible, DISPID 3, an addition to the documented interface.
  bool visible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }

  // Equal when the text and author (exactly), the cell, the visibility and the anchor
  // object are equal.
  bool operator==(const CComment& other) const;
  Ref<CComment> clone() const;

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
