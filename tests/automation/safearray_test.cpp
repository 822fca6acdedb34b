// Arrays of VARIANTs: bounds, element access by index and in place, deep copies, and the
// refusals (other element types, dimensions, indexes outside, destroying a locked array).
#include <gtest/gtest.h>

#include "kelda/platform/automation/com.h"
#include "kelda/platform/automation/variant.h"

namespace kelda::automation {
namespace {

TEST(SafeArray, TwoDimensionsKeepTheirBoundsAndColumnMajorOrder) {
  // Each bound is an element count followed by a lower bound, so {2, -4} covers -4 and -3.
  const SAFEARRAYBOUND bounds[2] = {{3, 1}, {2, -4}};  // rows 1..3, columns -4..-3
  SAFEARRAY* a = SafeArrayCreate(VT_VARIANT, 2, bounds);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(SafeArrayGetDim(a), 2u);
  EXPECT_EQ(a->cbElements, sizeof(VARIANT));
  // Stored right-most dimension first, as hosts that read the header expect.
  EXPECT_EQ(a->rgsabound[0].cElements, 2u);
  EXPECT_EQ(a->rgsabound[1].cElements, 3u);
  // Although the header stores the bounds reversed, dimension numbers follow the order given to
  // SafeArrayCreate and start at 1: dimension 1 is the rows. That is why 0 and 3 are refused
  // below.
  struct {
    uint32_t dim;
    int32_t lower, upper;
  } cases[] = {{1, 1, 3}, {2, -4, -3}};
  for (const auto& c : cases) {
    int32_t lo = 0, hi = 0;
    EXPECT_EQ(SafeArrayGetLBound(a, c.dim, &lo), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a, c.dim, &hi), S_OK);
    EXPECT_EQ(lo, c.lower) << c.dim;
    EXPECT_EQ(hi, c.upper) << c.dim;
  }
  int32_t unused;
  EXPECT_EQ(SafeArrayGetLBound(a, 0, &unused), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(a, 3, &unused), DISP_E_BADINDEX);

  // Every element starts empty; (r, c) is element (r - 1) + (c + 4) * 3.
  for (int32_t r = 1; r <= 3; ++r)
    for (int32_t c = -4; c <= -3; ++c) {
      const int32_t at[2] = {r, c};
      // The length tells the row and the letter the column: (3, -4) holds "aaa" and (1, -3) holds
      // "b". The local value is gone after each round, so the array has to keep its own copy.
      Variant value = Variant::fromString(std::u16string(size_t(r), u'a' + char16_t(c + 4)));
      EXPECT_EQ(SafeArrayPutElement(a, at, &value.get()), S_OK);
    }
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(a, &data), S_OK);
  const VARIANT* v = static_cast<const VARIANT*>(data);
  // By the formula above, (3, -4) is 2 + 0 * 3 = 2 and (1, -3) is 0 + 1 * 3 = 3.
  EXPECT_TRUE(Variant(v[2]) == Variant::fromString(u"aaa"));  // (3, -4)
  EXPECT_TRUE(Variant(v[3]) == Variant::fromString(u"b"));    // (1, -3)
  // SafeArrayAccessData holds a lock, so the array must survive this call; the reads further down
  // depend on it. The first unaccess drops the lock, and the second finds none to drop.
  EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(a), S_OK);
  EXPECT_EQ(SafeArrayUnaccessData(a), E_UNEXPECTED);

  // The four outside positions lie one step past each end of each dimension.
  const int32_t inside[2] = {2, -3}, outside[][2] = {{0, -4}, {4, -4}, {1, -5}, {1, -2}};
  Variant got;
  EXPECT_EQ(SafeArrayGetElement(a, inside, &got.get()), S_OK);
  EXPECT_TRUE(got == Variant::fromString(u"bb"));
  for (const auto& at : outside) {
    EXPECT_EQ(SafeArrayGetElement(a, at, &got.get()), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayPutElement(a, at, &got.get()), DISP_E_BADINDEX);
  }
  EXPECT_EQ(SafeArrayDestroy(a), S_OK);  // frees the strings (the sanitizers check)
}

TEST(SafeArray, VariantsCopyArraysDeeplyAndCompareThemByElement) {
  const SAFEARRAYBOUND bounds[1] = {{2, 0}};
  SAFEARRAY* a = SafeArrayCreate(VT_VARIANT, 1, bounds);
  ASSERT_NE(a, nullptr);
  const int32_t first[1] = {0};
  Variant text = Variant::fromString(u"x");
  ASSERT_EQ(SafeArrayPutElement(a, first, &text.get()), S_OK);
  // held takes the array over, so the test does not destroy a and may use it only while held
  // lives.
  Variant held = Variant::fromArray(a);
  EXPECT_EQ(held.type(), VT_ARRAY | VT_VARIANT);
  Variant copy(held);
  EXPECT_NE(copy.get().parray, a);
  EXPECT_TRUE(copy == held);
  Variant other = Variant::fromDouble(2);
  const int32_t second[1] = {1};
  ASSERT_EQ(SafeArrayPutElement(copy.get().parray, second, &other.get()), S_OK);
  EXPECT_FALSE(copy == held);  // the copy's elements are its own
  Variant got;
  // Reads the original through a: the element written in the copy has to be still empty here.
  ASSERT_EQ(SafeArrayGetElement(a, second, &got.get()), S_OK);
  EXPECT_TRUE(got.isEmpty());
}

TEST(SafeArray, RefusesWhatItDoesNotHold) {
  const SAFEARRAYBOUND bounds[3] = {{1, 0}, {1, 0}, {1, 0}};
  // Each of these four calls has one thing wrong: the element type, no dimensions, three
  // dimensions, or missing bounds.
  EXPECT_EQ(SafeArrayCreate(VT_BSTR, 1, bounds), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 0, bounds), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 3, bounds), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 1, nullptr), nullptr);
  // More elements than any memory holds.
  const SAFEARRAYBOUND huge[2] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}};
  // The product of the two counts just fits in 64 bits, but multiplying it by the element size
  // overflows. A wrapped size could pass for a small allocation.
  EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 2, huge), nullptr);
  // An empty array has no data and frees cleanly.
  const SAFEARRAYBOUND none[2] = {{0, 1}, {5, 1}};
  SAFEARRAY* empty = SafeArrayCreate(VT_VARIANT, 2, none);
  ASSERT_NE(empty, nullptr);
  int32_t upper = 7;
  EXPECT_EQ(SafeArrayGetUBound(empty, 1, &upper), S_OK);
  // The upper bound is lower + count - 1, here 1 + 0 - 1 = 0, one below the lower bound. Starting
  // from 7 shows that the call wrote it.
  EXPECT_EQ(upper, 0);
  EXPECT_EQ(SafeArrayDestroy(empty), S_OK);
  // A null array counts as nothing to do: destroying it succeeds, it has no dimensions, and its
  // copy is null.
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
  EXPECT_EQ(SafeArrayGetDim(nullptr), 0u);
  SAFEARRAY* copy = nullptr;
  EXPECT_EQ(SafeArrayCopy(nullptr, &copy), S_OK);
  EXPECT_EQ(copy, nullptr);
}

}  // namespace
}  // namespace kelda::automation
