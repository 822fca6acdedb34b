#pragma once
// Spreadsheet date serials as ISO 8601 text, in the 1900 and the 1904 date systems,
// showing the parts the number format shows:
//   date       2024-02-29            time of day  13:45:00
//   date-time  2024-02-29T13:45:00   elapsed time 36:00:00 (hours past 23 kept)
// 1900 system: serial 61 is 1900-03-01; serials below 61 have no date (the system
// counts a 29 February 1900 that never was, and serial 0 is "1900-01-00").
// 1904 system: serial 0 is 1904-01-01. Seconds are rounded to the nearest one, half
// to even, carrying into the next day.
#include <optional>
#include <string>

#include "kelda/format/date_parts.h"

namespace kelda::tools {

// nullopt for parts None, a serial that is negative or past 9999-12-31, or a date
// part the serial has none for.
std::optional<std::string> serialDateText(double serial, bool system1904, DateParts parts);

}  // namespace kelda::tools
