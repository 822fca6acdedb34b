#pragma once
// Spreadsheet date serials as ISO 8601 text, in the 1900 and the 1904 date systems.
//   1900 system: serial 61 is 1900-03-01 (serials below 61 are not shown as dates:
//   the system counts a 29 February 1900 that never was, so they are ambiguous);
//   1904 system: serial 0 is 1904-01-01.
// A serial below 1 is a time of day alone. Seconds are rounded to the nearest one.
#include <optional>
#include <string>

namespace kelda::tools {

// "2024-02-29", "13:45:00" or "2024-02-29T13:45:00"; nullopt for a serial that is
// negative, ambiguous or past 9999-12-31.
std::optional<std::string> serialDateText(double serial, bool system1904);

}  // namespace kelda::tools
