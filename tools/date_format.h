#pragma once
// Whether a number format shows a number as a date or a time.
#include <cstdint>
#include <string_view>

namespace kelda::tools {

// By the format string: it has date or time letters (y m d h s, or an elapsed-time
// [h] [m] [s]) and no digit placeholders (0 # ?), once quoted text, escaped and
// padding characters, the word General and bracketed colours, conditions and
// locales are left aside.
bool isDateFormatString(std::u16string_view format);

// For an id without a string: the built-in date and time formats (14-22, 27-36,
// 45-47, 50-58).
bool isBuiltinDateFormat(int32_t id);

}  // namespace kelda::tools
