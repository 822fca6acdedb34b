/*
 * Splits a serial into whole days and a rounded count of seconds, then prints the pieces the
 * caller asked for. The split and the carry into the next day come first, so a date and a time
 * printed afterwards agree. The append helpers only add to the end of the string they are given.
 */
#include "tools/serial_date.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "kelda/numfmt/serial_date.h"

namespace kelda::tools {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// The value in decimal, with leading zeros up to the width.
void appendDigits(std::string& out, int64_t value, size_t width) {
  char digits[24];
  size_t length = size_t(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  if (length < width) out.append(width - length, '0');
  out.append(digits, length);
}

void appendDate(std::string& out, int64_t days, bool system1904) {
  numfmt::CivilDate date = numfmt::civilDate(days, system1904);
  appendDigits(out, date.year, 4);
  out += '-';
  appendDigits(out, date.month, 2);
  out += '-';
  appendDigits(out, date.day, 2);
}

// Hours (as many as there are), minutes and seconds.
void appendTime(std::string& out, int64_t seconds) {
  appendDigits(out, seconds / 3600, 2);
  out += ':';
  appendDigits(out, seconds / 60 % 60, 2);
  out += ':';
  appendDigits(out, seconds % 60, 2);
}

}  // namespace

std::optional<std::string> serialDateText(double serial, bool system1904, DateParts parts) {
  int64_t tooLarge = numfmt::serialLimit(system1904);
  // Written as !(serial >= 0) so that NaN is refused too. With the upper limit also checked here,
  // the cast to int64_t below stays in range.
  if (parts == DateParts::None || !(serial >= 0) || serial >= double(tooLarge)) return {};
  int64_t days = int64_t(serial);
  // Rounded half to even, as the default floating-point rounding does.
  int64_t seconds = int64_t(std::nearbyint((serial - double(days)) * kSecondsPerDay));
  // In the 1900 system 61.999999 leaves about 86399.9 seconds, which round to 86400, so it becomes
  // day 62 at 00:00:00.
  if (seconds == kSecondsPerDay) {
    seconds = 0;
    if (++days == tooLarge) return {};
  }
  std::string out;
  if (parts == DateParts::Time) {
    appendTime(out, seconds);
  } else if (parts == DateParts::Elapsed) {
    // 1.5 gives 86400 + 43200 seconds, printed as 36:00:00.
    appendTime(out, days * kSecondsPerDay + seconds);
  } else {
    if (!system1904 && days < 61) return {};
    appendDate(out, days, system1904);
    if (parts == DateParts::DateTime) {
      out += 'T';
      appendTime(out, seconds);
    }
  }
  return out;
}

}  // namespace kelda::tools
