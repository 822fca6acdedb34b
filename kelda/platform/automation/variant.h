#pragma once
// VARIANT ownership and conversion for C++ code.
//
// Conversion rules (VariantChangeType), the same wherever a value crosses the boundary:
// - to an integer type: integers and doubles in range go to the nearest integer, halves
//   to even; a numeric string (full stop as decimal separator, white space around it
//   allowed) is parsed and then converted; empty is 0; a boolean is -1 or 0; a value
//   outside the target's range is DISP_E_OVERFLOW.
// - to a double: numbers, booleans (-1, 0), numeric strings; empty is 0.
// - to a string: numbers as the shortest text that reads back as the same value,
//   booleans as "-1" and "0", empty as the empty string.
// - to a boolean: non-zero numbers are true; the strings "true" and "false" in any
//   letter case, or a numeric string; empty is false.
// - null, objects and errors convert to nothing but themselves (DISP_E_TYPEMISMATCH).
#include <cstdint>
#include <string>
#include <string_view>

#include "kelda/platform/automation/com.h"

namespace kelda::automation {

class Variant {
 public:
  Variant() { VariantInit(&v_); }
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
  explicit Variant(const VARIANT& v);  // copies
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant() { VariantClear(&v_); }

  static Variant fromInt32(int32_t value);
  static Variant fromDouble(double value);
  static Variant fromBool(bool value);
  static Variant fromString(std::u16string_view value);
  static Variant fromUInt8(uint8_t value);
  static Variant fromInt16(int16_t value);
  static Variant fromUInt32(uint32_t value);
  static Variant fromDispatch(IDispatch* value);  // adds a reference
  // An array of VARIANTs (VT_ARRAY | VT_VARIANT); the Variant owns it from then on.
  static Variant fromArray(SAFEARRAY* value);
  static Variant fromError(SCODE code);
  // The value of an optional argument that was left out.
  static Variant missing() { return fromError(DISP_E_PARAMNOTFOUND); }

  VARTYPE type() const { return v_.vt; }
  bool isEmpty() const { return v_.vt == VT_EMPTY; }
  bool isMissing() const { return v_.vt == VT_ERROR && v_.scode == DISP_E_PARAMNOTFOUND; }
  const VARIANT& get() const { return v_; }
  VARIANT& get() { return v_; }
  // Hands the value to the caller (who clears it) and leaves this empty.
  VARIANT detach() {
    VARIANT v = v_;
    VariantInit(&v_);
    return v;
  }

  // Exact comparison of type and value (strings unit by unit, objects by identity).
  bool operator==(const Variant& other) const;

 private:
  VARIANT v_;
};

// Conversions that throw kelda::Error with the conversion's HRESULT when they fail.
int32_t toInt32(const VARIANT& v);
double toDouble(const VARIANT& v);
bool toBool(const VARIANT& v);
std::u16string toString(const VARIANT& v);
// The same conversions, reporting the HRESULT instead of throwing.
HRESULT tryToInt32(const VARIANT& v, int32_t& out);

// The object a VARIANT holds (dispatch or unknown, by value or by reference), or null.
IUnknown* objectOf(const VARIANT& v);
// A VARIANT by reference, followed to the value it refers to.
const VARIANT& deref(const VARIANT& v);

// The shortest decimal text that reads back as the same double, with a full stop.
std::string shortestDouble(double value);

}  // namespace kelda::automation
