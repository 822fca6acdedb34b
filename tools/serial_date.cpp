#include "tools/serial_date.h"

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

void appendDigits(std::string& out, int64_t value, int width) {
  char digits[8];
  for (int i = width - 1; i >= 0; --i, value /= 10) digits[i] = char('0' + value % 10);
  out.append(digits, size_t(width));
}

}  // namespace

std::optional<std::string> serialDateText(double serial, bool system1904) {
  if (!(serial >= 0) || serial >= double(system1904 ? kTooLarge1904 : kTooLarge1900)) return {};
  int64_t days = int64_t(serial);
  // Rounded half to even, as the default floating-point rounding does.
  int64_t seconds = int64_t(std::nearbyint((serial - double(days)) * kSecondsPerDay));
  if (seconds == kSecondsPerDay) {
    seconds = 0;
    ++days;
  }
  std::string out;
  if (days != 0) {
    if (!system1904 && days < 61) return {};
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
    if (seconds == 0) return out;
    out += 'T';
  }
  appendDigits(out, seconds / 3600, 2);
  out += ':';
  appendDigits(out, seconds / 60 % 60, 2);
  out += ':';
  appendDigits(out, seconds % 60, 2);
  return out;
}

}  // namespace kelda::tools
