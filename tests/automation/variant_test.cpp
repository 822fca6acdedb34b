/*
 * Compares conversions of VARIANT values, and the string code beneath them, with results written
 * out by hand. The value helpers read a VARIANT and give a plain C++ value; tryToInt32 reports
 * failure through its HRESULT, while toBool throws. VariantChangeType is driven on raw VARIANTs,
 * once in place and once through a reference. The string tests pin down the memory layout of a
 * BSTR and what malformed text turns into, then check the UTF-8 encoder against text assembled
 * from pieces with known bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"
#include "kelda/platform/automation/variant.h"

namespace kelda::automation {
namespace {

struct ToInt32Case {
  Variant in;
  HRESULT hr;
  // Compared only when hr is S_OK; the zeros in the failing rows are fillers.
  int32_t out;
};

TEST(VariantChangeType, ToInt32RoundsHalvesToEvenAndReportsFailures) {
  // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The range check follows
  // rounding: 2147483647.4 rounds to the largest int32_t and passes, 2147483648.0 is one above it
  // and overflows. An empty Variant converts to 0, but an empty string is a type mismatch.
  const ToInt32Case cases[] = {
      {Variant::fromDouble(1.6), S_OK, 2},
      {Variant::fromDouble(2.5), S_OK, 2},
      {Variant::fromDouble(3.5), S_OK, 4},
      {Variant::fromDouble(-2.5), S_OK, -2},
      {Variant::fromDouble(2147483647.4), S_OK, 2147483647},
      {Variant::fromDouble(2147483648.0), DISP_E_OVERFLOW, 0},
      {Variant::fromDouble(NAN), DISP_E_OVERFLOW, 0},
      {Variant::fromString(u" 42 "), S_OK, 42},
      {Variant::fromString(u"+7"), S_OK, 7},
      {Variant::fromString(u"1.5"), S_OK, 2},
      {Variant::fromString(u"1e3"), S_OK, 1000},
      {Variant::fromString(u"1,5"), DISP_E_TYPEMISMATCH, 0},
      {Variant::fromString(u""), DISP_E_TYPEMISMATCH, 0},
      {Variant::fromString(u"abc"), DISP_E_TYPEMISMATCH, 0},
      {Variant::fromString(u"99999999999"), DISP_E_OVERFLOW, 0},
      {Variant(), S_OK, 0},
      {Variant::fromBool(true), S_OK, -1},
      {Variant::fromError(DISP_E_PARAMNOTFOUND), DISP_E_TYPEMISMATCH, 0},
      {Variant::fromDispatch(nullptr), DISP_E_TYPEMISMATCH, 0},
  };
  for (const auto& c : cases) {
    int32_t out = 0;
    EXPECT_EQ(tryToInt32(c.in.get(), out), c.hr) << "vt " << c.in.type();
    if (c.hr == S_OK) {
      EXPECT_EQ(out, c.out);
    }
  }
  // VT_NULL differs from the empty Variant above, which converts to 0: a null has no number.
  VARIANT null;
  VariantInit(&null);
  null.vt = VT_NULL;
  int32_t out;
  EXPECT_EQ(tryToInt32(null, out), DISP_E_TYPEMISMATCH);
}

TEST(VariantChangeType, ToStringGivesShortestRoundTripText) {
  EXPECT_EQ(toString(Variant::fromDouble(0.1).get()), u"0.1");
  EXPECT_EQ(toString(Variant::fromDouble(1e21).get()), u"1e+21");
  EXPECT_EQ(toString(Variant::fromDouble(-3).get()), u"-3");
  EXPECT_EQ(toString(Variant::fromInt32(-12).get()), u"-12");
  EXPECT_EQ(toString(Variant::fromBool(true).get()), u"-1");
  EXPECT_EQ(toString(Variant().get()), u"");
  // A third has no finite decimal form, so this holds only if the text carries enough digits to
  // give the same double again.
  double back = toDouble(Variant::fromString(toString(Variant::fromDouble(1.0 / 3).get())).get());
  EXPECT_EQ(back, 1.0 / 3);
}

TEST(VariantChangeType, ToBoolAcceptsWordsAndNumbers) {
  EXPECT_TRUE(toBool(Variant::fromString(u"TRUE").get()));
  EXPECT_FALSE(toBool(Variant::fromString(u"false").get()));
  EXPECT_TRUE(toBool(Variant::fromString(u"2").get()));
  EXPECT_FALSE(toBool(Variant().get()));
  EXPECT_THROW(toBool(Variant::fromString(u"yes").get()), kelda::Error);
}

TEST(VariantChangeType, InPlaceConversionAndByReference) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"12");
  // Source and destination are the same VARIANT, so the string must be read before the number
  // replaces it. The result is VT_I4, which owns nothing and needs no VariantClear.
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 12);

  VARIANT inner = v, ref;
  VariantInit(&ref);
  // The reference holds only a pointer to inner, so inner must stay alive until the conversion has
  // read the 12 through it.
  ref.vt = VT_BYREF | VT_VARIANT;
  ref.pvarVal = &inner;
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_R8), S_OK);
  EXPECT_EQ(out.dblVal, 12.0);
}

TEST(Bstr, LengthPrefixTerminatorAndUtf8) {
  BSTR b = SysAllocStringLen(u"a\0b", 3);
  EXPECT_EQ(SysStringLen(b), 3u);
  // The prefix counts bytes, not units, and leaves out the terminator: 3 units of 2 bytes give 6.
  // The zero inside the text doesn't end it.
  EXPECT_EQ(reinterpret_cast<uint32_t*>(b)[-1], 6u);
  EXPECT_EQ(b[3], 0);
  SysFreeString(b);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(toUtf8(u"\u00e9\u4e2d\U0001F600"), "\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80");
  EXPECT_EQ(fromUtf8("\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"), u"\u00e9\u4e2d\U0001F600");
  EXPECT_EQ(toUtf8(std::u16string(1, char16_t(0xD800))), "\xef\xbf\xbd");
  // The literal is split because the hex escape would otherwise take the b as a further digit. The
  // cut sequence at the end gives one U+FFFD for its two bytes.
  EXPECT_EQ(fromUtf8("a\xff"
                     "b\xe4\xb8"),
            u"a\uFFFDb\uFFFD");
}

// Texts of pieces whose UTF-8 forms are known, at every alignment to the four units the
// encoder tests at once: runs of ASCII around wider characters, surrogate pairs across the
// blocks, unpaired surrogates before ASCII and at the end.
TEST(Utf8, PiecesAtEveryAlignmentEncodeAsEachAlone) {
  struct Piece {
    std::u16string units;
    std::string bytes;
  };
  const Piece pieces[] = {{u"a", "a"},
                          {u"\u007f", "\x7f"},
                          {u"\u0080", "\xc2\x80"},
                          {u"\u00e9", "\xc3\xa9"},
                          {u"\u07ff", "\xdf\xbf"},
                          {u"\u4e2d", "\xe4\xb8\xad"},
                          {u"\uffff", "\xef\xbf\xbf"},
                          {u"\U0001F600", "\xf0\x9f\x98\x80"},
                          {std::u16string(1, char16_t(0xD800)), "\xef\xbf\xbd"}};
  const size_t n = std::size(pieces);
  for (size_t seed = 0; seed < 400; ++seed) {
    std::u16string text;
    std::string want;
    // A run of ASCII whose length moves the next piece through the block's places.
    for (size_t k = 0, x = seed; k < 12; ++k, x = x * 2654435761u % 4294967291u) {
      const Piece& p = pieces[x % n];
      const size_t run = (x >> 8) % 7;
      text += std::u16string(run, u'z') + p.units;
      // Joining the pieces' bytes is right only because no piece starts with a low surrogate; one
      // placed after the lone 0xD800 would pair with it and change the encoding.
      want += std::string(run, 'z') + p.bytes;
    }
    SCOPED_TRACE(seed);
    EXPECT_EQ(utf8Length(text), want.size());
    EXPECT_EQ(toUtf8(text), want);
    // Starting from "x" shows that appending keeps what the string already holds.
    std::string appended = "x";
    appendUtf8(appended, text);
    EXPECT_EQ(appended, "x" + want);
  }
}

}  // namespace
}  // namespace kelda::automation
