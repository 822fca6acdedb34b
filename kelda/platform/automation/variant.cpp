/*
 * Creates, copies, converts, compares and releases VARIANT values. Conversions funnel through
 * changeType: the source is first followed through by-reference VARIANTs, then read into a Number,
 * and the target type is built from that with range checks; booleans written as words, strings and
 * objects have paths of their own. The Variant class wraps the C functions so that each instance
 * owns its string, object reference or array and gives it up through VariantClear. A VARIANT has
 * to be initialised before it is cleared or copied into, because both steps act on its type tag.
 */
#include "kelda/platform/automation/variant.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"

extern "C" void VariantInit(VARIANT* v) {
  if (!v) return;
  std::memset(v, 0, sizeof(VARIANT));
  v->vt = VT_EMPTY;
}

// Releases what the type tag says is owned, then resets to VT_EMPTY, so a second call finds
// nothing to release. By-reference values fall to the default branch: the storage they point to
// belongs to someone else.
extern "C" HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  switch (v->vt) {
    case VT_BSTR:
      SysFreeString(v->bstrVal);
      break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      if (v->punkVal) v->punkVal->Release();
      break;
    case VT_ARRAY | VT_VARIANT:
      // On failure the value keeps its tag and array pointer, so the caller still holds it.
      if (HRESULT hr = SafeArrayDestroy(v->parray); FAILED(hr)) return hr;
      break;
    default:
      break;
  }
  VariantInit(v);
  return S_OK;
}

// dest must be initialised, since its old content is released. The duplicate is built in a local
// first, so a failed allocation or array copy leaves dest as it was.
extern "C" HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (dest == src) return S_OK;
  VARIANT copy = *src;
  switch (src->vt) {
    case VT_BSTR:
      if (src->bstrVal) {
        // The stored length is used rather than a search for a terminator, so embedded zero
        // characters survive. A null string stays null and is not an error.
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
      }
      break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      if (src->punkVal) src->punkVal->AddRef();
      break;
    case VT_ARRAY | VT_VARIANT:
      if (HRESULT hr = SafeArrayCopy(src->parray, &copy.parray); FAILED(hr)) return hr;
      break;
    default:
      break;
  }
  // Releasing comes only after the copy has its own string, reference or array: src may lie inside
  // something dest owns, such as an element of its array.
  VariantClear(dest);
  *dest = copy;
  return S_OK;
}

namespace kelda::automation {
namespace {

// A numeric view of a source value: either an exact integer or a double.
struct Number {
  // Numbers start as integer 0, so the integer cases of numberOf set only i. When this is false, i
  // must not be read and d holds the value.
  bool isInteger = true;
  int64_t i = 0;
  uint64_t u = 0;  // for VT_UI8 values above INT64_MAX
  // Set together with isInteger = false: u is then exact, while d is only the nearest double. Code
  // that needs all the digits must test this flag before the other two forms.
  bool bigUnsigned = false;
  double d = 0;
};

// ASCII white space only; a no-break space, for instance, is not trimmed and makes the text
// non-numeric.
bool isSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// Parses a whole numeric string (full stop as decimal separator, white space around it).
HRESULT parseNumber(std::u16string_view text, Number& out) {
  size_t b = 0, e = text.size();
  while (b < e && isSpace(text[b])) ++b;
  while (e > b && isSpace(text[e - 1])) --e;
  // Blank text is a type mismatch, unlike VT_EMPTY, which numberOf reads as 0.
  if (b == e) return DISP_E_TYPEMISMATCH;
  std::string ascii;
  for (size_t k = b; k < e; ++k) {
    // Rejecting non-ASCII units here keeps the narrowing below lossless; otherwise a wide
    // character could be cut down to a byte that looks like a digit.
    if (text[k] > 0x7F) return DISP_E_TYPEMISMATCH;
    ascii += char(text[k]);
  }
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  // std::from_chars does not accept a leading plus sign, so it is skipped by hand; a lone "+" is
  // then refused.
  if (*first == '+') ++first;
  if (first == last) return DISP_E_TYPEMISMATCH;
  int64_t iv;
  // The integer reading is tried first to keep all 64 bits exact. It counts only if it uses the
  // whole text: "12" stops here, while "1.5" halts at the full stop and "99999999999999999999" is
  // out of range, so both go on to the double reading.
  auto ri = std::from_chars(first, last, iv);
  if (ri.ec == std::errc() && ri.ptr == last) {
    out.isInteger = true;
    out.i = iv;
    return S_OK;
  }
  double dv;
  auto rd = std::from_chars(first, last, dv, std::chars_format::general);
  if (rd.ptr != last) return DISP_E_TYPEMISMATCH;
  if (rd.ec == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
  // std::from_chars also accepts spellings such as "inf" and "nan"; the finite check turns them
  // into a type mismatch.
  if (rd.ec != std::errc() || !std::isfinite(dv)) return DISP_E_TYPEMISMATCH;
  out.isInteger = false;
  out.d = dv;
  return S_OK;
}

// Expects a default-constructed Number and a value already passed through deref: by-reference
// types, null, errors, objects and arrays all end in the default branch as a type mismatch.
HRESULT numberOf(const VARIANT& v, Number& out) {
  switch (v.vt) {
    case VT_EMPTY:
      out.i = 0;
      return S_OK;
    case VT_I1:
      out.i = v.cVal;
      return S_OK;
    case VT_UI1:
      out.i = v.bVal;
      return S_OK;
    case VT_I2:
      out.i = v.iVal;
      return S_OK;
    case VT_UI2:
      out.i = v.uiVal;
      return S_OK;
    case VT_I4:
    case VT_INT:
      out.i = v.lVal;
      return S_OK;
    case VT_UI4:
    case VT_UINT:
      out.i = v.ulVal;
      return S_OK;
    case VT_I8:
      out.i = v.llVal;
      return S_OK;
    case VT_UI8:
      if (v.ullVal > uint64_t(INT64_MAX)) {
        out.bigUnsigned = true;
        out.u = v.ullVal;
        out.isInteger = false;
        out.d = double(v.ullVal);
      } else
        out.i = int64_t(v.ullVal);
      return S_OK;
    case VT_BOOL:
      out.i = v.boolVal ? -1 : 0;
      return S_OK;
    case VT_R4:
      out.isInteger = false;
      out.d = v.fltVal;
      return S_OK;
    case VT_R8:
    case VT_DATE:
      out.isInteger = false;
      out.d = v.dblVal;
      return S_OK;
    case VT_CY:
      out.isInteger = false;
      // Currency is a 64-bit count of ten-thousandths, so a stored 12345 becomes 1.2345.
      out.d = double(v.cyVal) / 10000.0;
      return S_OK;
    case VT_BSTR:
      return parseNumber(bstrView(v.bstrVal), out);
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

// The nearest integer, halves to even, within [lo, hi].
HRESULT toIntegerInRange(const Number& n, int64_t lo, int64_t hi, int64_t& out) {
  if (n.isInteger) {
    if (n.i < lo || n.i > hi) return DISP_E_OVERFLOW;
    out = n.i;
    return S_OK;
  }
  // NaN has to be stopped here: it compares false with both bounds, so the range test below would
  // let it through to the integer cast.
  if (!std::isfinite(n.d)) return DISP_E_OVERFLOW;
  // Rounding precedes the range test, so the rounded value decides. For a target of 0 to 255, 2.5
  // gives 2, 3.5 gives 4, 255.4 gives 255, and 255.5 rounds to 256 and overflows. -0.5 rounds to
  // zero and is accepted.
  double r = std::nearbyint(n.d);  // the default rounding mode rounds halves to even
  if (r < double(lo) || r > double(hi)) return DISP_E_OVERFLOW;
  out = int64_t(r);
  return S_OK;
}

// Picks the bounds for vt, converts, then stores into the matching union member. dst is written
// only after every check has passed, so a failure leaves it alone.
HRESULT integerTarget(const VARIANT& src, VARTYPE vt, VARIANT& dst) {
  Number n;
  HRESULT hr = numberOf(src, n);
  if (FAILED(hr)) return hr;
  int64_t lo, hi;
  switch (vt) {
    case VT_I1:
      lo = INT8_MIN;
      hi = INT8_MAX;
      break;
    case VT_UI1:
      lo = 0;
      hi = UINT8_MAX;
      break;
    case VT_I2:
      lo = INT16_MIN;
      hi = INT16_MAX;
      break;
    case VT_UI2:
      lo = 0;
      hi = UINT16_MAX;
      break;
    case VT_I4:
    case VT_INT:
      lo = INT32_MIN;
      hi = INT32_MAX;
      break;
    case VT_UI4:
    case VT_UINT:
      lo = 0;
      hi = UINT32_MAX;
      break;
    case VT_I8:
      lo = INT64_MIN;
      hi = INT64_MAX;
      break;
    default:
      return DISP_E_TYPEMISMATCH;
  }
  int64_t value;
  hr = toIntegerInRange(n, lo, hi, value);
  if (FAILED(hr)) return hr;
  VariantInit(&dst);
  dst.vt = vt;
  switch (vt) {
    case VT_I1:
      dst.cVal = int8_t(value);
      break;
    case VT_UI1:
      dst.bVal = uint8_t(value);
      break;
    case VT_I2:
      dst.iVal = int16_t(value);
      break;
    case VT_UI2:
      dst.uiVal = uint16_t(value);
      break;
    case VT_I4:
    case VT_INT:
      dst.lVal = int32_t(value);
      break;
    case VT_UI4:
    case VT_UINT:
      dst.ulVal = uint32_t(value);
      break;
    default:
      dst.llVal = value;
      break;
  }
  return S_OK;
}

// Folds only A to Z, by adding 32 ('T' 84 becomes 't' 116), so the result does not depend on the
// locale.
bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
    if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
    if (x != y) return false;
  }
  return true;
}

// dst must own nothing on entry: most branches overwrite it with VariantInit, which releases
// nothing. Callers pass a fresh VARIANT, and it is still empty after a failure. src should already
// have gone through deref.
HRESULT changeType(VARIANT& dst, const VARIANT& src, VARTYPE vt) {
  if (src.vt == vt) return VariantCopy(&dst, &src);
  switch (vt) {
    case VT_EMPTY:
      VariantInit(&dst);
      return S_OK;
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_INT:
    case VT_UINT:
      return integerTarget(src, vt, dst);
    case VT_UI8: {
      Number n;
      HRESULT hr = numberOf(src, n);
      if (FAILED(hr)) return hr;
      VariantInit(&dst);
      dst.vt = VT_UI8;
      if (n.bigUnsigned) {
        dst.ullVal = n.u;
        return S_OK;
      }
      int64_t value;
      // Negative values overflow rather than wrap: -1, or a true boolean read as -1, is below the
      // lower bound of 0.
      hr = toIntegerInRange(n, 0, INT64_MAX, value);
      if (FAILED(hr)) {
        // The tag was already set to VT_UI8 above, so dst is reset to keep a failed conversion
        // empty.
        VariantInit(&dst);
        return hr;
      }
      dst.ullVal = uint64_t(value);
      return S_OK;
    }
    case VT_R8:
    case VT_R4:
    case VT_DATE: {
      Number n;
      HRESULT hr = numberOf(src, n);
      if (FAILED(hr)) return hr;
      // Integers beyond 2^53 may lose their low digits here: 9007199254740993 becomes
      // 9007199254740992.
      double d = n.isInteger ? double(n.i) : n.d;
      VariantInit(&dst);
      dst.vt = vt;
      if (vt == VT_R4) {
        // Tested before the cast, because converting a double outside float's range is undefined
        // in C++. Infinity is caught too, while NaN passes and stays NaN.
        if (std::fabs(d) > double(std::numeric_limits<float>::max())) {
          VariantInit(&dst);
          return DISP_E_OVERFLOW;
        }
        dst.fltVal = float(d);
      } else {
        dst.dblVal = d;
      }
      return S_OK;
    }
    case VT_BOOL: {
      if (src.vt == VT_BSTR) {
        auto text = bstrView(src.bstrVal);
        size_t b = 0, e = text.size();
        while (b < e && isSpace(text[b])) ++b;
        while (e > b && isSpace(text[e - 1])) --e;
        auto t = text.substr(b, e - b);
        // Only the two words are settled here. Other text goes on to numberOf, so "0" is false,
        // "12" is true and "yes" is a type mismatch.
        if (equalsIgnoreCase(t, u"true") || equalsIgnoreCase(t, u"false")) {
          VariantInit(&dst);
          dst.vt = VT_BOOL;
          dst.boolVal = equalsIgnoreCase(t, u"true") ? VARIANT_TRUE : VARIANT_FALSE;
          return S_OK;
        }
      }
      Number n;
      HRESULT hr = numberOf(src, n);
      if (FAILED(hr)) return hr;
      VariantInit(&dst);
      dst.vt = VT_BOOL;
      // The value is compared without rounding, so 0.4 is true although it would convert to the
      // integer 0.
      dst.boolVal = (n.isInteger ? n.i != 0 : n.d != 0) ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
    case VT_BSTR: {
      std::string text;
      Number n;
      if (src.vt == VT_BOOL) {
        text = src.boolVal ? "-1" : "0";
      } else if (src.vt == VT_EMPTY) {
        // Needs its own branch: numberOf reads an empty value as 0, which would produce "0"
        // instead of no text.
        text.clear();
      } else {
        if (src.vt == VT_NULL || src.vt == VT_DISPATCH || src.vt == VT_UNKNOWN ||
            src.vt == VT_ERROR)
          return DISP_E_TYPEMISMATCH;
        HRESULT hr = numberOf(src, n);
        if (FAILED(hr)) return hr;
        // Must come before the isInteger test: these values have isInteger false and would
        // otherwise be printed from the rounded double.
        if (n.bigUnsigned)
          text = std::to_string(n.u);
        else if (n.isInteger)
          text = std::to_string(n.i);
        else if (src.vt == VT_R4) {
          // Formatted from the float itself, since the widened double would show digits the float
          // never had: 0.1f gives "0.1", not "0.10000000149011612".
          char buf[32];
          auto r = std::to_chars(buf, buf + sizeof buf, src.fltVal);
          text.assign(buf, r.ptr);
        } else
          text = shortestDouble(n.d);
      }
      // Allocated by length and then filled. The text is plain ASCII at this point, so each byte
      // widens to one UTF-16 unit.
      BSTR b = SysAllocStringLen(nullptr, uint32_t(text.size()));
      if (!b) return E_OUTOFMEMORY;
      for (size_t i = 0; i < text.size(); ++i) b[i] = char16_t(static_cast<unsigned char>(text[i]));
      VariantInit(&dst);
      dst.vt = VT_BSTR;
      dst.bstrVal = b;
      return S_OK;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
      if (src.vt != VT_DISPATCH && src.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
      void* out = nullptr;
      // A null object converts to a null object of the new type. Otherwise the reference that
      // QueryInterface hands out becomes the one dst owns, so no AddRef follows.
      if (src.punkVal) {
        HRESULT hr =
            src.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &out);
        if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
      }
      VariantInit(&dst);
      dst.vt = vt;
      dst.punkVal = static_cast<IUnknown*>(out);
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace

std::string shortestDouble(double value) {
  // The longest shortest-form double, such as -2.2250738585072014e-308, takes 24 characters, so 32
  // are enough. std::to_chars ignores the locale, which keeps the separator a full stop.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// The result refers to the caller's storage, not to a copy, and lives only as long as that does.
// The step limit ends a chain that loops back on itself; a value still by reference after 8 steps
// is returned as it is, and numeric conversion then refuses it.
const VARIANT& deref(const VARIANT& v) {
  const VARIANT* p = &v;
  // A VT_BYREF|VT_VARIANT chain is followed a bounded number of steps.
  for (int depth = 0; depth < 8 && p->vt == (VT_BYREF | VT_VARIANT) && p->pvarVal; ++depth)
    p = p->pvarVal;
  return *p;
}

// The pointer is borrowed: no reference is added, so a caller that keeps it must call AddRef.
IUnknown* objectOf(const VARIANT& v) {
  const VARIANT& d = deref(v);
  if (d.vt == VT_DISPATCH || d.vt == VT_UNKNOWN) return d.punkVal;
  if (d.vt == (VT_BYREF | VT_DISPATCH) || d.vt == (VT_BYREF | VT_UNKNOWN))
    return d.byref ? *static_cast<IUnknown**>(d.byref) : nullptr;
  return nullptr;
}

Variant::Variant(const Variant& other) {
  // VariantCopy clears its destination, so v_ must hold a valid empty value before the call.
  VariantInit(&v_);
  if (FAILED(VariantCopy(&v_, &other.v_))) throw std::bad_alloc();
}

Variant::Variant(const VARIANT& v) {
  VariantInit(&v_);
  // References are followed first, so the new Variant holds the value itself and does not depend
  // on the caller's variable staying alive.
  if (FAILED(VariantCopy(&v_, &deref(v)))) throw std::bad_alloc();
}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    VARIANT copy;
    VariantInit(&copy);
    // Copying into a local first means that a throw leaves this object with its old value.
    if (FAILED(VariantCopy(&copy, &other.v_))) throw std::bad_alloc();
    VariantClear(&v_);
    v_ = copy;
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    VariantClear(&v_);
    v_ = other.v_;
    // Emptying the source transfers ownership; otherwise both destructors would release the same
    // string, reference or array.
    VariantInit(&other.v_);
  }
  return *this;
}

Variant Variant::fromInt32(int32_t value) {
  Variant r;
  r.v_.vt = VT_I4;
  r.v_.lVal = value;
  return r;
}
Variant Variant::fromDouble(double value) {
  Variant r;
  r.v_.vt = VT_R8;
  r.v_.dblVal = value;
  return r;
}
Variant Variant::fromBool(bool value) {
  Variant r;
  r.v_.vt = VT_BOOL;
  r.v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return r;
}
Variant Variant::fromUInt8(uint8_t value) {
  Variant r;
  r.v_.vt = VT_UI1;
  r.v_.bVal = value;
  return r;
}
Variant Variant::fromInt16(int16_t value) {
  Variant r;
  r.v_.vt = VT_I2;
  r.v_.iVal = value;
  return r;
}
Variant Variant::fromUInt32(uint32_t value) {
  Variant r;
  r.v_.vt = VT_UI4;
  r.v_.ulVal = value;
  return r;
}
Variant Variant::fromError(SCODE code) {
  Variant r;
  r.v_.vt = VT_ERROR;
  r.v_.scode = code;
  return r;
}
Variant Variant::fromString(std::u16string_view value) {
  Variant r;
  // The tag is set after the allocation, so if that throws, r is still empty and its destructor
  // frees nothing.
  r.v_.bstrVal = allocBstr(value);
  r.v_.vt = VT_BSTR;
  return r;
}
Variant Variant::fromArray(SAFEARRAY* value) {
  Variant r;
  // The array is taken over, not copied; the caller must not destroy it afterwards.
  r.v_.vt = VT_ARRAY | VT_VARIANT;
  r.v_.parray = value;
  return r;
}
Variant Variant::fromDispatch(IDispatch* value) {
  Variant r;
  r.v_.vt = VT_DISPATCH;
  r.v_.pdispVal = value;
  // This reference is balanced by the Release in VariantClear when the Variant is destroyed; the
  // caller keeps its own.
  if (value) value->AddRef();
  return r;
}

namespace {

// Arrays of the same bounds whose elements are equal one by one.
bool arraysEqual(const SAFEARRAY* a, const SAFEARRAY* b) {
  // A null array equals only another null array.
  if (!a || !b) return a == b;
  if (a->cDims != b->cDims) return false;
  size_t n = 1;
  for (uint16_t d = 0; d < a->cDims; ++d) {
    if (a->rgsabound[d].cElements != b->rgsabound[d].cElements ||
        a->rgsabound[d].lLbound != b->rgsabound[d].lLbound)
      return false;
    // The element count is the product over the dimensions: bounds of 2 and 3 give 6 elements,
    // compared in storage order.
    n *= a->rgsabound[d].cElements;
  }
  const auto* x = static_cast<const VARIANT*>(a->pvData);
  const auto* y = static_cast<const VARIANT*>(b->pvData);
  // Each element is wrapped in a Variant, which copies it and follows references, so nested arrays
  // recurse through operator== and a failed copy throws std::bad_alloc.
  for (size_t i = 0; i < n; ++i)
    if (!(Variant(x[i]) == Variant(y[i]))) return false;
  return true;
}

}  // namespace

bool Variant::operator==(const Variant& other) const {
  const VARIANT& a = v_;
  const VARIANT& b = other.v_;
  // No conversion takes place: the integer 1 and the double 1.0 differ. With equal tags, the cases
  // below can read one union member of the right width for signed and unsigned types alike.
  if (a.vt != b.vt) return false;
  switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return true;
    case VT_BSTR:
      return bstrView(a.bstrVal) == bstrView(b.bstrVal);
    case VT_R8:
    case VT_DATE:
      // The byte comparison makes a NaN equal to one with the same bits; the numeric comparison
      // makes 0.0 equal to -0.0.
      return std::memcmp(&a.dblVal, &b.dblVal, 8) == 0 || a.dblVal == b.dblVal;
    case VT_R4:
      return a.fltVal == b.fltVal;
    case VT_I1:
    case VT_UI1:
      return a.bVal == b.bVal;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return a.uiVal == b.uiVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
      return a.ulVal == b.ulVal;
    case VT_ARRAY | VT_VARIANT:
      return arraysEqual(a.parray, b.parray);
    default:
      // Objects are compared by pointer here, without asking either object whether it is equal to
      // the other.
      return a.ullVal == b.ullVal;
  }
}

HRESULT tryToInt32(const VARIANT& v, int32_t& out) {
  VARIANT r;
  VariantInit(&r);
  HRESULT hr = changeType(r, deref(v), VT_I4);
  // out is left untouched on failure. A converted number owns nothing, so r needs no VariantClear.
  if (SUCCEEDED(hr)) out = r.lVal;
  return hr;
}

int32_t toInt32(const VARIANT& v) {
  int32_t out = 0;
  HRESULT hr = tryToInt32(v, out);
  if (FAILED(hr)) throw Error(hr, "the argument cannot be converted to a 32-bit integer");
  return out;
}

double toDouble(const VARIANT& v) {
  VARIANT r;
  VariantInit(&r);
  HRESULT hr = changeType(r, deref(v), VT_R8);
  if (FAILED(hr)) throw Error(hr, "the argument cannot be converted to a number");
  return r.dblVal;
}

bool toBool(const VARIANT& v) {
  VARIANT r;
  VariantInit(&r);
  HRESULT hr = changeType(r, deref(v), VT_BOOL);
  if (FAILED(hr)) throw Error(hr, "the argument cannot be converted to a boolean");
  return r.boolVal != 0;
}

std::u16string toString(const VARIANT& v) {
  // A Variant rather than a bare VARIANT, because this result owns a string; it is freed after the
  // text is copied out, and also when the error is thrown.
  Variant r;
  HRESULT hr = changeType(r.get(), deref(v), VT_BSTR);
  if (FAILED(hr)) throw Error(hr, "the argument cannot be converted to a string");
  return std::u16string(bstrView(r.get().bstrVal));
}

}  // namespace kelda::automation

// The flags argument is ignored. dest must be initialised, and it keeps its old value when the
// conversion fails.
extern "C" HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, uint16_t, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  VARIANT result;
  VariantInit(&result);
  HRESULT hr = kelda::automation::changeType(result, kelda::automation::deref(*src), vt);
  if (FAILED(hr)) return hr;
  VariantClear(dest);  // dest may be src: src was copied into result first
  *dest = result;
  return S_OK;
}
