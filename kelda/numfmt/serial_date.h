#pragma once
// Day serials of the 1900 and 1904 date systems as calendar dates.
// 1900 system: serial 1 is 1900-01-01 and 61 is 1900-03-01; in between the system
// counts a 29 February 1900 (serial 60) that never was, and serial 0 is 1900-01-00,
// as the application shows them. 1904 system: serial 0 is 1904-01-01.
#include <cstdint>

namespace kelda::numfmt {

struct CivilDate {
  int32_t year;
  int32_t month;    // 1-12
  int32_t day;      // 1-31 (0 for serial 0 of the 1900 system)
  int32_t weekday;  // 0 Sunday ... 6 Saturday
};

// The first day serial past 9999-12-31 in a system.
int64_t serialLimit(bool system1904);

// For 0 <= days < serialLimit(system1904).
CivilDate civilDate(int64_t days, bool system1904);

}  // namespace kelda::numfmt
