#include "tools/serial_date.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace kelda::tools {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Days from 0000-03-01 (proleptic Gregorian) to 1899-12-30 and to 1904-01-01.
constexpr int64_t kEpoch1900 = 693899;
constexpr int64_t kEpoch1904 = 695361;
// The first serial past 9999-12-31 in each system.
constexpr int64_t kTooLarge1900 = 2958466;
constexpr int64_t kTooLarge1904 = kTooLarge1900 - 1462;

// The value in decimal, with leading zeros up to the width.
void appendDigits(std::string& out, int64_t value, size_t width) {
  char digits[24];
  size_t length = size_t(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
  if (length < width) out.append(width - length, '0');
  out.append(digits, length);
}

void appendDate(std::string& out, int64_t days, bool system1904) {
  // Civil date from a day count since 0000-03-01, in 400-year eras.
  int64_t n = days + (system1904 ? kEpoch1904 : kEpoch1900);
  int64_t era = n / 146097;
  int64_t dayOfEra = n - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  appendDigits(out, year, 4);
  out += '-';
  appendDigits(out, month, 2);
  out += '-';
  appendDigits(out, day, 2);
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
  int64_t tooLarge = system1904 ? kTooLarge1904 : kTooLarge1900;
  if (parts == DateParts::None || !(serial >= 0) || serial >= double(tooLarge)) return {};
  int64_t days = int64_t(serial);
  // Rounded half to even, as the default floating-point rounding does.
  int64_t seconds = int64_t(std::nearbyint((serial - double(days)) * kSecondsPerDay));
  if (seconds == kSecondsPerDay) {
    seconds = 0;
    if (++days == tooLarge) return {};
  }
  std::string out;
  if (parts == DateParts::Time) {
    appendTime(out, seconds);
  } else if (parts == DateParts::Elapsed) {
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
