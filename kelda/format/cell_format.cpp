#include "kelda/format/cell_format.h"

#include "kelda/ids.h"

namespace kelda {

bool CXFormat::operator==(const CXFormat& other) const {
  return f_ == other.f_ && borders_ == other.borders_ && interior_.fill() == other.interior_.fill();
}

Ref<CXFormat> CXFormat::clone() const {
  Ref<CXFormat> copy = make<CXFormat>();
  copy->f_ = f_;
  copy->type_ = type_;
  copy->borders_.copyFrom(borders_);
  copy->interior_.setFill(interior_.fill());
  return copy;
}

const automation::DispatchTable& CXFormat::dispatchTable() const {
  using namespace automation;
  using C = CXFormat;
  static const DispatchTable table(
      IID_ICellFormat, u"ICellFormat",
      {
          prop<&C::Key, &C::SetKey>(1, u"Key"),
          prop<&C::FontIndex, &C::SetFontIndex>(2, u"FontIndex"),
          prop<&C::NumberFormatIndex, &C::SetNumberFormatIndex>(3, u"NumberFormatIndex"),
          prop<&C::Type, &C::SetType>(4, u"Type"),
          prop<&C::HorizAlignment, &C::SetHorizAlignment>(5, u"HorizAlignment"),
          prop<&C::VertAlignment, &C::SetVertAlignment>(6, u"VertAlignment"),
          prop<&C::TextRotationAngle, &C::SetTextRotationAngle>(7, u"TextRotationAngle"),
          prop<&C::TextIndent, &C::SetTextIndent>(8, u"TextIndent"),
          prop<&C::TextControl, &C::SetTextControl>(9, u"TextControl"),
          prop<&C::CellProtection, &C::SetCellProtection>(10, u"CellProtection"),
          readOnly<&C::Borders>(11, u"Borders"),
          readOnly<&C::Interior>(12, u"Interior"),
      });
  return table;
}

}  // namespace kelda
