/*
 * Splits a serial into whole days and milliseconds of the day, gets the calendar date of the days,
 * and writes both as fixed-width digits.
 */
#include "kelda/xml/date_time_text.h"

#include <cmath>
#include <cstdint>

#include "kelda/numfmt/serial_date.h"

namespace kelda::xml {

namespace {

constexpr int64_t kMillisecondsPerDay = 86400000;

// The value in exactly `width` decimal digits at p.
void putDigits(char* p, int64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    p[i] = char('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

std::optional<DateTimeText> DateTimeText::of(double serial, bool system1904) {
  const int64_t limit = numfmt::serialLimit(system1904);
  // The negated test also rejects NaN, and the upper bound comes before the cast to an integer.
  if (!(serial >= 0) || serial >= double(limit)) return std::nullopt;
  int64_t days = int64_t(serial);
  int64_t ms = int64_t(std::nearbyint((serial - double(days)) * kMillisecondsPerDay));
  // Rounding can fill the day: 1.999999999 gives 86,400,000 ms, which becomes day 2 at midnight.
  if (ms == kMillisecondsPerDay) {
    ms = 0;
    if (++days == limit) return std::nullopt;
  }
  numfmt::CivilDate date = numfmt::civilDate(days, system1904);
  // Serial 0 of the 1900 system, "1900-01-00", is the day before 1900-01-01.
  if (!system1904 && days == 0) date = {1899, 12, 31, 0};
  DateTimeText t;
  char* p = t.text_.data();
  putDigits(p, date.year, 4);
  p[4] = '-';
  putDigits(p + 5, date.month, 2);
  p[7] = '-';
  putDigits(p + 8, date.day, 2);
  p[10] = 'T';
  // For 49,500,000 ms the hour is 13 and the minutes are 825 % 60 = 45.
  putDigits(p + 11, ms / 3600000, 2);
  p[13] = ':';
  putDigits(p + 14, ms / 60000 % 60, 2);
  p[16] = ':';
  putDigits(p + 17, ms / 1000 % 60, 2);
  p[19] = '.';
  putDigits(p + 20, ms % 1000, 3);
  return t;
}

}  // namespace kelda::xml
