/*
 * Compiles a format text into sections, then picks a section for a number and hands the work on.
 * The constructor settles which sections are for numbers and which one for texts; choose relies on
 * that and returns an index or -1, which appendNumber turns into General output. Section writers
 * receive the number's magnitude, with the sign handled apart from it. The cache keeps compiled
 * formats by their text.
 */
#include "kelda/numfmt/format.h"

#include <cmath>

#include "kelda/numfmt/general.h"
#include "kelda/numfmt/section.h"

namespace kelda::numfmt {

// Defined here, where Section is a complete type; the header only declares it, and a vector of
// sections cannot be destroyed there.
Format::Format() = default;
Format::~Format() = default;
Format::Format(Format&&) noexcept = default;
Format& Format::operator=(Format&&) noexcept = default;

Format::Format(std::u16string_view text) {
  if (text.empty() || !compileSections(text, sections_)) {
    // An empty text is a valid General format, not a failed one. Both section members keep their
    // defaults, which mean General for numbers and unchanged texts.
    valid_ = !text.empty() ? false : true;
    sections_.clear();
    return;
  }
  int count = int(sections_.size());
  // The fourth section, or a last one holding @, is for texts.
  if (count == 4 || sections_.back().kind == Kind::Text) {
    textSection_ = count - 1;
    numberSections_ = count - 1;
  } else {
    numberSections_ = count;
  }
  for (int i = 0; i < numberSections_ && i < 2; ++i)
    hasConditions_ = hasConditions_ || sections_[size_t(i)].condition.op != Condition::None;
  // A lone General section is the General format.
  if (count == 1 && sections_[0].tokens.size() == 1 &&
      sections_[0].tokens[0].code == Code::General && !hasConditions_)
    numberSections_ = 0;
}

bool Format::isDate() const {
  return numberSections_ > 0 && sections_[0].kind == Kind::Date;
}

int Format::choose(double v) const {
  int n = numberSections_;
  if (n == 0) return -1;
  if (!hasConditions_) {
    if (n == 1) return 0;
    if (v < 0) return 1;
    return v == 0 && n >= 3 ? 2 : 0;
  }
  const Condition& first = sections_[0].condition;
  // A first section without a condition takes only zero and positive numbers when others follow.
  // With [>=100] first and a plain second section, 50 and -5 both go to the second.
  if (first.op != Condition::None ? first.matches(v) : (n == 1 || v >= 0)) return 0;
  if (n == 1) return -1;
  const Condition& second = sections_[1].condition;
  if (second.op == Condition::None || second.matches(v)) return 1;
  return n >= 3 ? 2 : -1;
}

void Format::appendNumber(double value, bool system1904, std::string& out) const {
  // Infinities and NaN skip the sections, and appendGeneral writes their error text.
  int index = std::isfinite(value) ? choose(value) : -1;
  if (index < 0) {
    appendGeneral(value, out);
    return;
  }
  const Section& section = sections_[size_t(index)];
  bool negative = value < 0;
  double magnitude = std::fabs(value);
  switch (section.kind) {
    case Kind::Date:
      if (negative)
        out += kOutOfRange;
      else
        appendDateSection(section, magnitude, system1904, out);
      return;
    case Kind::Text:
      appendGeneral(value, out);
      return;
    default:
      // The minus sign a section adds itself, unless the number shows as zero.
      appendNumberSection(section, magnitude,
                          negative && index != 1 && section.condition.op == Condition::None, out);
      return;
  }
}

void Format::appendText(std::string_view text, std::string& out) const {
  if (textSection_ < 0) {
    out += text;
    return;
  }
  for (const Token& t : sections_[size_t(textSection_)].tokens) {
    if (t.code == Code::At)
      out += text;
    else if (t.code == Code::Literal)
      out += t.text;
  }
}

std::string Format::number(double value, bool system1904) const {
  std::string out;
  appendNumber(value, system1904, out);
  return out;
}

std::string Format::text(std::string_view value) const {
  std::string out;
  appendText(value, out);
  return out;
}

const Format& FormatCache::get(std::u16string_view text) {
  auto found = formats_.find(std::u16string(text));
  if (found != formats_.end()) return *found->second;
  // The Format lives on the heap, so a returned reference survives later insertions that rehash
  // the map, until the cache is cleared or destroyed. A text that fails to parse is kept too and
  // not compiled again.
  auto format = std::make_unique<Format>(text);
  // Taken before the move, which leaves format null.
  const Format& result = *format;
  formats_.emplace(std::u16string(text), std::move(format));
  return result;
}

}  // namespace kelda::numfmt
