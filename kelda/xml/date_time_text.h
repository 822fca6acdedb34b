#pragma once
// A date serial as the text of an XML Spreadsheet "DateTime": the calendar date and time of
// day it stands for, to the millisecond, the way Excel writes it
// ("2007-08-10T13:45:00.000"). The text is the date itself, whichever date system the
// workbook counts in, so a reader of either system gets the same day back.
//
// 1900 system: serials below 1 (a time of day alone) are on 1899-12-31, serial 60 is the
// 1900-02-29 the system counts. Sub-millisecond parts are rounded to the nearest
// millisecond, carrying into the next day.
#include <array>
#include <optional>
#include <string_view>

namespace kelda::xml {

class DateTimeText {
 public:
  // nullopt for a serial with no date: negative, NaN, or past 9999-12-31.
  static std::optional<DateTimeText> of(double serial, bool system1904);
  operator std::string_view() const { return {text_.data(), text_.size()}; }

 private:
  DateTimeText() = default;
  std::array<char, 23> text_;
};

}  // namespace kelda::xml
