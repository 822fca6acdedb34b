/*
 * Compares, copies and describes a cell format, whose state is spread over the plain fields, the
 * type, the borders and the fill. A new member outside the Fields struct has to be added to
 * equality and clone by hand.
 */
#include "kelda/format/cell_format.h"

#include "kelda/ids.h"

namespace kelda {

bool CXFormat::operator==(const CXFormat& other) const {
  // The parent index and the used-attribute bits count too, so two formats that look alike to a
  // host can still differ.
  return f_ == other.f_ && borders_ == other.borders_ && interior_.fill() == other.interior_.fill();
}

Ref<CXFormat> CXFormat::clone() const {
  // Borders and fill are bound to the format that owns them, so a new format is made and their
  // values are copied into it.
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
  using F = C::Fields;
  static const DispatchTable table(
      IID_ICellFormat, u"ICellFormat",
      {
          field<&C::f_, &F::key>(1, u"Key"),
          field<&C::f_, &F::fontIndex>(2, u"FontIndex"),
          field<&C::f_, &F::numberFormatIndex>(3, u"NumberFormatIndex"),
          field<&C::type_>(4, u"Type"),
          field<&C::f_, &F::horizAlignment>(5, u"HorizAlignment"),
          field<&C::f_, &F::vertAlignment>(6, u"VertAlignment"),
          field<&C::f_, &F::textRotationAngle>(7, u"TextRotationAngle"),
          field<&C::f_, &F::textIndent>(8, u"TextIndent"),
          field<&C::f_, &F::textControl>(9, u"TextControl"),
          field<&C::f_, &F::cellProtection>(10, u"CellProtection"),
          readOnly<&C::Borders>(11, u"Borders"),
          readOnly<&C::Interior>(12, u"Interior"),
      });
  return table;
}

}  // namespace kelda
