#include "kelda/drawing/comment.h"

#include "kelda/ids.h"

namespace kelda {

bool CComment::operator==(const CComment& other) const {
  return text_ == other.text_ && row_ == other.row_ && col_ == other.col_ &&
         static_cast<const CAnchorObject&>(*this) == other;
}

Ref<CComment> CComment::clone() const {
  Ref<CComment> copy = make<CComment>(text_, row_, col_);
  static_cast<CAnchorObject&>(*copy) = *this;
  return copy;
}

const automation::DispatchTable& CComment::dispatchTable() const {
  using namespace automation;
  static const DispatchTable table(IID_IComment, u"IComment",
                                   {
                                       prop<&CComment::Text, &CComment::SetText>(0, u"Text"),
                                       prop<&CComment::Row, &CComment::SetRow>(1, u"Row"),
                                       prop<&CComment::Col, &CComment::SetCol>(2, u"Col"),
                                   });
  return table;
}

}  // namespace kelda
