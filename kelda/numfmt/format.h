#pragma once
// A number format compiled once and applied to many values: the text a cell shows
// for a number or a text under a format string such as "#,##0.00", "0.0%",
// "m/d/yyyy h:mm" or "_(* #,##0_);_(* \(#,##0\);_(* \"-\"_);_(@_)".
//
// Sections: up to four, for positive numbers, negative numbers, zero and text. With
// one section every number uses it (negatives with a minus sign in front); with two
// the second is for negatives, shown without their sign; with three the third is for
// zero. A last section holding @ is the text section. Conditions ([>=100], [<0], ...)
// in the first two sections choose instead: the first whose condition holds, else the
// next section without one, else the third; a value no section takes is shown in
// General. A negative value gets a minus sign in front unless its section is the second
// or was chosen by its condition, or it shows as zero once rounded (-0.001 in 0.00
// shows 0.00).
//
// The fill of * (a character repeated to the column's width) shows nothing, _x one
// space, as the application's CSV export shows them.
//
// Recognised and not shown: colours ([Red], [Color12]), the locale of [$€-407] (its
// symbol is shown), [$-409], calendar and numeral switches. [$-F800] and [$-F400]
// stand for the system long date and time, shown as en-US shows them.
//
// A format that does not parse (a quote or bracket left open, more than four
// sections, a condition that is no comparison with a number) is used as General:
// numbers in General, texts as they are. Infinities and NaN show as #NUM!. Dates
// outside 1900-01-00 .. 9999-12-31 (1904-01-01 .. in the 1904 system) show as
// ########. Output is UTF-8, numbers without the locale.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelda::numfmt {

struct Section;

class Format {
 public:
  Format();  // General
  explicit Format(std::u16string_view text);
  ~Format();
  Format(Format&&) noexcept;
  Format& operator=(Format&&) noexcept;

  // False when the text did not parse and the format acts as General.
  bool valid() const { return valid_; }
  // Whether the format shows a number as a date or time (its first section does).
  bool isDate() const;

  void appendNumber(double value, bool system1904, std::string& out) const;
  // A text value (UTF-8): through the text section, else as it is.
  void appendText(std::string_view text, std::string& out) const;

  std::string number(double value, bool system1904 = false) const;
  std::string text(std::string_view value) const;

 private:
  // The section for a number, or -1 for General.
  int choose(double value) const;

  std::vector<Section> sections_;
  int numberSections_ = 0;  // the first n sections are for numbers
  int textSection_ = -1;
  bool hasConditions_ = false;
  bool valid_ = true;
};

// Compiled formats by their text, compiled on first use. Not thread-safe: one per
// thread or per reader.
class FormatCache {
 public:
  const Format& get(std::u16string_view text);
  size_t size() const { return formats_.size(); }
  void clear() { formats_.clear(); }

 private:
  std::unordered_map<std::u16string, std::unique_ptr<Format>> formats_;
};

}  // namespace kelda::numfmt
