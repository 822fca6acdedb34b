#include "kelda/numfmt/serial_date.h"

namespace kelda::numfmt {
namespace {

// Days from 0000-03-01 (proleptic Gregorian) to 1899-12-30 and to 1904-01-01.
constexpr int64_t kEpoch1900 = 693899;
constexpr int64_t kEpoch1904 = 695361;
constexpr int64_t kLimit1900 = 2958466;
constexpr int64_t kLimit1904 = kLimit1900 - 1462;

}  // namespace

int64_t serialLimit(bool system1904) {
  return system1904 ? kLimit1904 : kLimit1900;
}

CivilDate civilDate(int64_t days, bool system1904) {
  // Serial 1 of the 1900 system is a Sunday there (the missing leap day shifts every
  // weekday before March 1900); serial 0 of 1904 is a Friday.
  int32_t weekday = int32_t((days + (system1904 ? 5 : 6)) % 7);
  if (!system1904 && days < 61) {
    if (days <= 31) return {1900, 1, int32_t(days), weekday};
    return {1900, 2, int32_t(days - 31), weekday};
  }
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
  return {int32_t(year), int32_t(month), int32_t(day), weekday};
}

}  // namespace kelda::numfmt
