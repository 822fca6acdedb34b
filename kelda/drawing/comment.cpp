/*
 * Compares, copies and exposes a comment whose state is split between its own fields and its
 * CAnchorObject base, so equality and cloning must each cover both parts.
 */
#include "kelda/drawing/comment.h"

#include "kelda/ids.h"

namespace kelda {

bool CComment::operator==(const CComment& other) const {
  // The cast to the base picks its defaulted comparison; comparing as CComment would call this
  // operator again without end.
  return text_ == other.text_ && author_ == other.author_ && row_ == other.row_ &&
         col_ == other.col_ && visible_ == other.visible_ &&
         static_cast<const CAnchorObject&>(*this) == other;
}

Ref<CComment> CComment::clone() const {
  // The constructor takes only text and cell, so the rest is assigned afterwards; a field added to
  // the class needs a line here too.
  Ref<CComment> copy = make<CComment>(text_, row_, col_);
  copy->author_ = author_;
  copy->visible_ = visible_;
  static_cast<CAnchorObject&>(*copy) = *this;
  return copy;
}

const automation::DispatchTable& CComment::dispatchTable() const {
  using namespace automation;
  using C = CComment;
  static const DispatchTable table(IID_IComment, u"IComment",
                                   {
                                       field<&C::text_>(0, u"Text"),
                                       field<&C::row_>(1, u"Row"),
                                       field<&C::col_>(2, u"Col"),
                                       field<&C::visible_>(3, u"Visible"),
                                   });
  return table;
}

}  // namespace kelda
