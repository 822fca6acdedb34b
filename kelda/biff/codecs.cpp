/*
 * Converts between BIFF record bytes and in-memory values: packed 32-bit RK numbers to and from
 * doubles, and 8-bit or UTF-16LE characters to and from UTF-16 strings. The decoders clamp to the
 * bytes they are given, while the count functions throw when a length does not fit its field. No
 * state is kept between calls, so order matters only in the output being appended to.
 */
#include "kelda/biff/codecs.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>
#include <limits>

#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"

namespace kelda::biff {
namespace {

[[noreturn]] void throwTooLong(std::u16string_view text, size_t limit) {
  std::string message = "the string \"" + toUtf8(text.substr(0, 20));
  if (text.size() > 20) message += "...";
  // 24 characters hold any 64-bit count, which has at most 20 digits, so the conversions cannot
  // run out of room.
  char digits[2][24];
  auto lengthEnd = std::to_chars(digits[0], digits[0] + 24, text.size()).ptr;
  auto limitEnd = std::to_chars(digits[1], digits[1] + 24, limit).ptr;
  message += "\" has " + std::string(digits[0], lengthEnd) +
             " characters; a record can hold at most " + std::string(digits[1], limitEnd);
  throw Error(E_INVALIDARG, message);
}

}  // namespace

double decodeRK(uint32_t rk) {
  double value;
  if (rk & 2) {
    // The signed shift keeps the sign while dropping the two flag bits: 495 is 123 with both flags
    // set, giving 123 / 100 = 1.23.
    value = double(int32_t(rk) >> 2);
  } else {
    value = std::bit_cast<double>(uint64_t(rk & ~uint32_t(3)) << 32);
  }
  if (rk & 1) value /= 100.0;
  return value;
}

// Tries x itself, then x times 100; nullopt means neither form fits and the caller needs a full
// double.
std::optional<uint32_t> encodeRK(double x) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  for (uint32_t flag : {0u, 1u}) {
    double multiplier = flag ? 100.0 : 1.0;
    if (std::fabs(x) >= kLargest / multiplier) return std::nullopt;  // x * 100 would overflow
    double a = x * multiplier;
    uint64_t bits = std::bit_cast<uint64_t>(a);
    uint32_t high = uint32_t(bits >> 32);
    // The low 34 bits must be zero, because decodeRK refills them with zeros.
    if (uint32_t(bits) == 0 && (high & 3) == 0) return high | flag;
    if (a >= kSmallestRKInteger && a <= kLargestRKInteger) {
      double whole = std::trunc(a);
      if (std::fabs(whole - a) <= kRKIntegerTolerance) {
        // Shifting as unsigned keeps negatives well defined: -1 becomes 0xFFFFFFFE, which decodes
        // to -1.
        return (uint32_t(int32_t(whole)) << 2) | 2 | flag;
      }
    }
  }
  return std::nullopt;
}

// The caller provides room for bytes.size() units at out; no terminator is written.
void widenLatin1(std::string_view bytes, char16_t* out) {
  const char* in = bytes.data();
  size_t i = 0;
#ifdef __SSE2__
  // Sixteen bytes at a time, each interleaved with a zero byte (the compiler does not
  // vectorise the plain loop at this optimisation level).
  const __m128i zero = _mm_setzero_si128();
  for (; bytes.size() - i >= 16; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(chunk, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(chunk, zero));
  }
#endif
  for (; i < bytes.size(); ++i) out[i] = char16_t(uint8_t(in[i]));
}

std::u16string decodeLatin1(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  widenLatin1(bytes, text.data());
  return text;
}

std::u16string decodeByteText(std::string_view bytes, uint32_t page) {
  return codepage::decode(bytes, page);
}

std::u16string decodeRecordString(std::string_view flagsAndChars, size_t count, size_t* bytesUsed) {
  if (flagsAndChars.empty()) {
    if (bytesUsed) *bytesUsed = 0;
    return {};
  }
  bool wide = uint8_t(flagsAndChars[0]) & 1;
  std::string_view chars = flagsAndChars.substr(1);
  std::u16string text;
  if (wide) {
    // A count beyond the data is cut to whole characters: count 5 with 7 bytes left gives 3
    // characters and 7 bytes used, flag byte included.
    size_t n = std::min(count, chars.size() / 2);
    text.resize(n);
    for (size_t i = 0; i < n; ++i) {
      text[i] = char16_t(uint8_t(chars[2 * i]) | uint8_t(chars[2 * i + 1]) << 8);
    }
    if (bytesUsed) *bytesUsed = 1 + 2 * n;
  } else {
    size_t n = std::min(count, chars.size());
    text = decodeLatin1(chars.substr(0, n));
    if (bytesUsed) *bytesUsed = 1 + n;
  }
  return text;
}

uint16_t stringCount16(std::u16string_view text) {
  if (text.size() > 0xFFFF) throwTooLong(text, 0xFFFF);
  return uint16_t(text.size());
}

uint8_t stringCount8(std::u16string_view text) {
  if (text.size() > 0xFF) throwTooLong(text, 0xFF);
  return uint8_t(text.size());
}

void appendUtf16LE(std::string& out, std::u16string_view text) {
  size_t start = out.size();
  out.resize(start + 2 * text.size());
  // Taken after the resize, which may move the buffer.
  char* p = out.data() + start;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, text.data(), 2 * text.size());
  } else {
    for (char16_t c : text) {
      *p++ = char(c & 0xFF);
      *p++ = char(c >> 8);
    }
  }
}

}  // namespace kelda::biff
