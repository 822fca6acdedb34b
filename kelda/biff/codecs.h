#pragma once
// The small exact conversions between record fields and model values that the reader and the
// writer share: RK numbers, BIFF8 record strings, 8-bit text, margins in inches. Free functions
// without state; none of them reads outside the bytes it is given.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kelda/platform/codepage/codepage.h"

namespace kelda::biff {

// --- RK numbers -------------------------------------------------------------------------------
// A 32-bit RK value: bit 0 means "divide by 100"; bit 1 set means bits 2-31 are a signed 30-bit
// integer, clear means they are the top 30 bits of a double whose other 34 bits are zero.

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
// is refused here). The writer's choice between RK and NUMBER; decides without decoding.
// Example: exactRK(1.23) == 0x405EC001; exactRK(1e-300) == nullopt.
std::optional<uint32_t> exactRK(double x);

// --- strings ------------------------------------------------------------------------------------

// Bytes as Latin-1: each byte is the UTF-16 unit of the same value. This is what the BIFF8
// "compressed" string form holds.
std::u16string decodeLatin1(std::string_view bytes);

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
