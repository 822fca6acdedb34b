#pragma once
// Which parts of a date serial a number format shows: a date, a time of day, an
// elapsed time, both date and time, or none (the format shows numbers).
#include <cstdint>
#include <string_view>

namespace kelda {

enum class DateParts { None, Date, Time, Elapsed, DateTime };

// By the format string's first section (the one positive numbers use). Its date
// letters are y, d, e (era year) and m for months; its time letters h, s, m for
// minutes (an m right after an h or right before an s) and the elapsed-time
// brackets [h] [m] [s]. Quoted text, escaped and padding characters, the word
// General and other brackets (colours, conditions, locales) are left aside. A digit
// placeholder (0 # ?), other than the 0s of fractional seconds after "s.", makes it a
// number format.
DateParts dateFormatParts(std::u16string_view format);

// For a built-in format id that has no string: as the built-in strings of a new
// workbook (Simplified Chinese) read, 14-17, 27-31, 34-36, 50-54, 57 and 58 are
// dates, 18-21, 32, 33, 45, 47, 55 and 56 times, 46 an elapsed time, 22 a date and
// time; the East Asian ids that table leaves empty count as dates.
DateParts builtinDateParts(int32_t id);

// For the number format with this id and string: by the string, or by the id when the
// string is empty.
inline DateParts numberFormatDateParts(int32_t id, std::u16string_view format) {
  return format.empty() ? builtinDateParts(id) : dateFormatParts(format);
}

}  // namespace kelda
