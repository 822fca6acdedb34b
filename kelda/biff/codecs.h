#pragma once
// The small exact conversions between record fields and model values that the reader and the
// writer share: RK numbers, BIFF8 record strings, 8-bit text, margins in inches. Free functions
// without state; none of them reads outside the bytes it is given.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "kelda/platform/codepage/codepage.h"

namespace kelda::biff {

// --- RK numbers -------------------------------------------------------------------------------
// A 32-bit RK value: bit 0 means "divide by 100"; bit 1 set means bits 2-31 are a signed 30-bit
// integer, clear means they are the top 30 bits of a double whose other 34 bits are zero.

// The integers the integer form holds (30 bits, signed), and how far from one of them
// encodeRK still takes a number as that integer.
inline constexpr double kSmallestRKInteger = -536870912.0;  // -2^29
inline constexpr double kLargestRKInteger = 536870911.0;    // 2^29 - 1
inline constexpr double kRKIntegerTolerance = 2.220446049250313e-16;

// Example: decodeRK(0x405EC001) == 1.23.
double decodeRK(uint32_t rk);

// The RK value for x, or nullopt when x needs a full double (a NUMBER record). The double form
// is tried before the integer form, first unscaled and then multiplied by 100. The integer test
// has an absolute tolerance of 2.220446049250313e-16, so every x of at most that magnitude is
// written as integer 0 (0x00000002).
// Example: encodeRK(1.0) == 0x3FF00000; encodeRK(536870911.0) == 0x7FFFFFFE.
std::optional<uint32_t> encodeRK(double x);

// The RK value for x only when it reads back as x bit for bit: what encodeRK gives when
// decodeRK of it is x, and nullopt otherwise (a number encodeRK takes within its tolerance
// is refused here). The writer's choice between RK and NUMBER for every number cell, so it
// is inline and settles each of encodeRK's steps, in its order, without decoding.
// Example: exactRK(1.23) == 0x405EC001; exactRK(1e-300) == nullopt.
inline std::optional<uint32_t> exactRK(double x) {
  constexpr double kLargest = std::numeric_limits<double>::max();
  constexpr uint64_t kBitsRKDrops = (uint64_t{1} << 34) - 1;  // the double form keeps the rest
  const auto integerRK = [](int32_t whole, uint32_t flag) {
    return (uint32_t(whole) << 2) | 2 | flag;
  };
  const auto sameBits = [](double a, double b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
  };
  if (std::fabs(x) >= kLargest) return std::nullopt;
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  if ((bits & kBitsRKDrops) == 0) {
    // encodeRK multiplies x by 1, which makes a signalling NaN quiet: it reads back as another.
    const bool signallingNaN =
        (bits & 0x7FF8000000000000) == 0x7FF0000000000000 && (bits & 0x000FFFFFFFFFFFFF) != 0;
    if (signallingNaN) return std::nullopt;
    return uint32_t(bits >> 32);
  }
  if (x >= kSmallestRKInteger && x <= kLargestRKInteger) {
    const int32_t whole = int32_t(x);  // trunc(x)
    if (double(whole) == x) return integerRK(whole, 0);
    // encodeRK takes an x this close to a whole number as that number: it reads back as another.
    if (std::fabs(double(whole) - x) <= kRKIntegerTolerance) return std::nullopt;
  }
  // Multiplied by 100: it reads back only when dividing by 100 again gives x.
  if (std::fabs(x) >= kLargest / 100.0) return std::nullopt;
  const double a = x * 100.0;
  const uint64_t scaled = std::bit_cast<uint64_t>(a);
  if ((scaled & kBitsRKDrops) == 0) {
    if (sameBits(a / 100.0, x)) return uint32_t(scaled >> 32) | 1;
    return std::nullopt;
  }
  if (a >= kSmallestRKInteger && a <= kLargestRKInteger) {
    const int32_t whole = int32_t(a);
    if (std::fabs(double(whole) - a) <= kRKIntegerTolerance && sameBits(double(whole) / 100.0, x))
      return integerRK(whole, 1);
  }
  return std::nullopt;
}

// --- strings ------------------------------------------------------------------------------------

// Bytes as Latin-1: each byte is the UTF-16 unit of the same value. This is what the BIFF8
// "compressed" string form holds.
std::u16string decodeLatin1(std::string_view bytes);
// The same into `out`, which has room for bytes.size() units.
void widenLatin1(std::string_view bytes, char16_t* out);

// 8-bit text of a BIFF2-BIFF7 file in `page` (by default the process-wide page). ASCII bytes
// are always themselves; an empty run gives the empty text.
std::u16string decodeByteText(std::string_view bytes, uint32_t page = codepage::defaultCodePage());

// A BIFF8 record string whose count (`count` characters) the caller has read from its own
// field: `flagsAndChars` starts at the option-flags byte, the characters follow it. Bit 0 of
// the flags set: UTF-16LE units; clear: one Latin-1 byte per character. Rich-text runs and
// phonetic data after the characters are not read. When the bytes hold fewer than `count`
// characters, the characters that are there are returned. *bytesUsed, when given, receives the
// number of bytes consumed (flags byte included; 0 when `flagsAndChars` is empty).
// Example: decodeRecordString("\x01" "a\0b\0", 2) == u"ab".
std::u16string decodeRecordString(std::string_view flagsAndChars, size_t count,
                                  size_t* bytesUsed = nullptr);

// The character count a written string gets in a 16-bit (8-bit) count field. Throws
// kelda::Error(E_INVALIDARG) naming the string (its first 20 characters) and its length when
// it is longer than 65,535 (255) units: a written string is never cut short silently.
uint16_t stringCount16(std::u16string_view text);
uint8_t stringCount8(std::u16string_view text);

// Appends `text` as UTF-16LE units (the characters of an uncompressed string).
void appendUtf16LE(std::string& out, std::u16string_view text);

// --- units --------------------------------------------------------------------------------------

// Page margins: records hold inches, the model holds points.
constexpr double inchesToPoints(double inches) {
  return inches * 72.0;
}
constexpr double pointsToInches(double points) {
  return points / 72.0;
}

}  // namespace kelda::biff
