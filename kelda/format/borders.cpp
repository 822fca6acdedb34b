/*
 * Applies one value to all six border lines of a format, looks lines up by position and enumerates
 * them for automation. The lines and the enumerator are members, so the pointers handed out point
 * into the format itself.
 */
#include "kelda/format/borders.h"

#include "kelda/format/cell_format.h"
#include "kelda/format/palette.h"
#include "kelda/ids.h"

namespace kelda {

using automation::Variant;

// The lines share the format's reference count, as the collection itself does.
CBorders::CBorders(automation::Object* owner)
    : Object(owner),
      lines_{{CBorder(owner), CBorder(owner), CBorder(owner), CBorder(owner), CBorder(owner),
              CBorder(owner)}} {}

CBorder* CBorders::Item(const Variant& index) {
  int32_t position;
  // An index that does not convert to an integer gives null, just as one outside 0 to 5 does.
  if (FAILED(automation::tryToInt32(automation::deref(index.get()), position))) return nullptr;
  return position >= 0 && position < kCount ? &lines_[size_t(position)] : nullptr;
}

void CBorders::SetColorIndex(int32_t v) {
  // The mask drops the high bits before storing: 0x12345 becomes 0x2345 and -1 becomes 65535.
  for (auto& line : lines_) line.SetColorIndex(v & 0xFFFF);
}

void CBorders::SetColor(int32_t rgb) {
  // The palette is asked once, before the loop, so the six lines share one index.
  int32_t index = CPalette::process().AddCustomColorIndex(rgb);
  for (auto& line : lines_) line.SetColorIndex(index);
}

void CBorders::SetLineStyle(uint8_t v) {
  for (auto& line : lines_) line.SetLineStyle(v);
}

IUnknown* CBorders::_NewEnum() {
  // The same embedded enumerator is returned on each call, so its cursor must go back to the first
  // line.
  enum_.setCursor(0);
  return &enum_;
}

void CBorders::copyFrom(const CBorders& other) {
  // Copies the stored fields only; each line stays bound to its own format.
  for (size_t i = 0; i < lines_.size(); ++i) lines_[i].setLine(other.lines_[i].line());
}

bool CBorders::operator==(const CBorders& other) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (!(lines_[i].line() == other.lines_[i].line())) return false;
  return true;
}

Variant CBorders::enumItem(int32_t position) {
  // The position must be 0 to 5, as the array is indexed without a check.
  return Variant::fromDispatch(&lines_[size_t(position)]);
}

// A clone enumerates the lines of a new, free-standing copy of the format.
HRESULT CBorders::enumClone(int32_t cursor, IEnumVARIANT** out) {
  // The enumerator lives inside a borders collection, so a second one with its own cursor needs a
  // whole new format around it. Only the border lines are copied; the font, fill and other fields
  // keep their defaults.
  Ref<CXFormat> copy = make<CXFormat>();
  CBorders& borders = copy->borders();
  borders.copyFrom(*this);
  borders.enum_.setCursor(cursor);
  *out = &borders.enum_;
  copy.detach();  // the returned enumerator holds the copy's one reference
  return S_OK;
}

const automation::DispatchTable& CBorders::dispatchTable() const {
  using namespace automation;
  using C = CBorders;
  static const DispatchTable table(IID_IBorders, u"IBorders",
                                   {
                                       readOnly<&C::Item>(DISPID_VALUE, u"Item"),
                                       prop<&C::ColorIndex, &C::SetColorIndex>(1, u"ColorIndex"),
                                       prop<&C::Color, &C::SetColor>(2, u"Color"),
                                       prop<&C::LineStyle, &C::SetLineStyle>(3, u"LineStyle"),
                                       readOnly<&C::Count>(4, u"Count"),
                                       readOnly<&C::_NewEnum>(DISPID_NEWENUM, u"_NewEnum"),
                                   });
  return table;
}

}  // namespace kelda
