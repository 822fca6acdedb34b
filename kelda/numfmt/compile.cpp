// Number-format text to sections of tokens. The scanner reads one section at a time
// into raw tokens (a comma is kept as a marked literal until its role is known); the
// section's kind then decides what its placeholders, points, slashes and commas mean.
#include <charconv>
#include <string>

#include "kelda/numfmt/section.h"
#include "kelda/platform/automation/bstr.h"

namespace kelda::numfmt {
namespace {

// The system long-date and time formats that [$-F800] and [$-F400] stand for, as en-US
// shows them.
constexpr std::u16string_view kSystemLongDate = u"dddd, mmmm d, yyyy";
constexpr std::u16string_view kSystemTime = u"h:mm:ss AM/PM";

// Raw comma tokens are literals marked with this place.
constexpr char kComma = ',';

char16_t lower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// The word must be given in lower case, as only s is folded. at must not exceed s.size(): the
// subtraction is unsigned and would wrap to a huge length, and the loop would read past the end.
bool startsWith(std::u16string_view s, size_t at, std::u16string_view word) {
  if (s.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (lower(s[at + i]) != word[i]) return false;
  return true;
}

// The length of the character at s[at]: 2 for a surrogate pair, else 1.
size_t charLength(std::u16string_view s, size_t at) {
  return s[at] >= 0xD800 && s[at] <= 0xDBFF && at + 1 < s.size() && s[at + 1] >= 0xDC00 &&
                 s[at + 1] <= 0xDFFF
             ? 2
             : 1;
}

bool isDateCode(Code c) {
  return c == Code::Year || c == Code::Month || c == Code::Day || c == Code::Hour ||
         c == Code::Minute || c == Code::Second || c == Code::Elapsed || c == Code::AmPm;
}

// The mark tells a raw comma from a quoted or escaped one, which is plain text and must neither
// group nor scale.
bool isComma(const Token& t) {
  return t.code == Code::Literal && t.place == kComma;
}

void addLiteral(Section& section, std::string text) {
  // Text joins the literal before it, but not a marked comma, whose role is still open. Empty text
  // leaves no token, which callers rely on to drop things.
  if (text.empty()) return;
  if (!section.tokens.empty() && section.tokens.back().code == Code::Literal &&
      section.tokens.back().place != kComma) {
    section.tokens.back().text += text;
    return;
  }
  Token t(Code::Literal);
  t.text = std::move(text);
  section.tokens.push_back(std::move(t));
}

void addToken(Section& section, Code code, uint8_t width = 0) {
  Token t(code);
  t.width = width;
  section.tokens.push_back(std::move(t));
}

// A condition such as ">=100" or "<>-1.5".
bool parseCondition(std::u16string_view text, Condition& condition) {
  size_t at = 0;
  auto next = [&](char16_t c) {
    if (at < text.size() && text[at] == c) return ++at, true;
    return false;
  };
  if (next(u'<')) {
    condition.op = next(u'=')   ? Condition::LessEqual
                   : next(u'>') ? Condition::NotEqual
                                : Condition::Less;
  } else if (next(u'>')) {
    condition.op = next(u'=') ? Condition::GreaterEqual : Condition::Greater;
  } else if (next(u'=')) {
    condition.op = Condition::Equal;
  } else {
    return false;
  }
  // Spaces are dropped and the rest must be one complete number: "<>-1.5" gives NotEqual and -1.5,
  // while ">" alone or ">5x" fails.
  std::string number;
  for (; at < text.size(); ++at) {
    char16_t c = text[at];
    if (c == u' ') continue;
    // Checked before the narrowing to char, which would keep only the low byte: U+0135 would turn
    // into 0x35, the digit 5.
    if (c > 0x7F) return false;
    number += char(c);
  }
  auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), condition.value);
  return ec == std::errc() && end == number.data() + number.size();
}

class Scanner {
 public:
  Scanner(std::u16string_view text, Section& section) : s_(text), section_(section) {}

  // False when a quote or bracket is left open or a condition does not parse. A
  // system date or time tag asks for the section to be read again as `override`.
  bool scan(std::u16string_view& override) {
    while (i_ < s_.size()) {
      if (!step(override)) return false;
    }
    return true;
  }

 private:
  std::string utf8(size_t from, size_t count) const { return toUtf8(s_.substr(from, count)); }

  bool step(std::u16string_view& override) {
    char16_t c = s_[i_];
    switch (c) {
      case u'"': {
        size_t close = s_.find(u'"', i_ + 1);
        if (close == std::u16string_view::npos) return false;
        addLiteral(section_, utf8(i_ + 1, close - i_ - 1));
        i_ = close + 1;
        return true;
      }
      case u'\\': {
        // The next character as it is.
        ++i_;
        if (i_ < s_.size()) {
          size_t n = charLength(s_, i_);
          addLiteral(section_, utf8(i_, n));
          i_ += n;
        }
        return true;
      }
      case u'*':
        // The next character repeated to fill the column: a width a shown text does not
        // have, so nothing (as the application's CSV shows it).
        ++i_;
        if (i_ < s_.size()) i_ += charLength(s_, i_);
        return true;
      case u'_':
        // Room for the next character: one space.
        ++i_;
        if (i_ < s_.size()) i_ += charLength(s_, i_);
        addLiteral(section_, " ");
        return true;
      case u'[':
        return bracket(override);
      case u'0':
      case u'#':
      case u'?': {
        Token t(Code::Digit);
        t.place = char(c);
        section_.tokens.push_back(std::move(t));
        ++i_;
        return true;
      }
      case u'.':
        addToken(section_, Code::Point);
        ++i_;
        return true;
      case u',': {
        Token t(Code::Literal);
        t.place = kComma;
        t.text = ",";
        section_.tokens.push_back(std::move(t));
        ++i_;
        return true;
      }
      case u'%':
        // The scale is a power of ten: each percent sign adds 2 and each scaling comma later takes
        // off 3, so "0,%" ends at -1. The sign is also shown as text.
        section_.scale += 2;
        addLiteral(section_, "%");
        ++i_;
        return true;
      case u'/':
        return slash();
      case u'@':
        addToken(section_, Code::At);
        ++i_;
        return true;
      default:
        return letter(c);
    }
  }

  // A bar, and a fixed denominator when digits 1-9 follow it.
  bool slash() {
    addToken(section_, Code::Slash);
    ++i_;
    if (i_ < s_.size() && s_[i_] >= u'1' && s_[i_] <= u'9') {
      int64_t value = 0;
      size_t digits = 0;
      for (; i_ < s_.size() && s_[i_] >= u'0' && s_[i_] <= u'9'; ++i_, ++digits)
        if (digits < 9) value = value * 10 + (s_[i_] - u'0');
      // Digits past the ninth are counted but not added, so value cannot overflow; such a
      // denominator makes the whole format fail to compile.
      if (digits > 9) return false;
      Token t(Code::Denominator);
      t.number = value;
      section_.tokens.push_back(std::move(t));
    }
    return true;
  }

  bool letter(char16_t c) {
    char16_t l = lower(c);
    // Must come before the date letters below, where e means a year: "0.00E+00" would otherwise
    // become a date section.
    if ((l == u'e') && i_ + 1 < s_.size() && (s_[i_ + 1] == u'+' || s_[i_ + 1] == u'-')) {
      Token t(Code::Exponent);
      t.lower = c == u'e';
      t.sign = char(s_[i_ + 1]);
      section_.tokens.push_back(std::move(t));
      i_ += 2;
      return true;
    }
    if (l == u'g' && startsWith(s_, i_, u"general")) {
      addToken(section_, Code::General);
      i_ += 7;
      return true;
    }
    // Taken as a unit so that its slash is not read as a fraction bar and its m not as a month.
    // The case of the first letter alone sets the lower flag.
    if (l == u'a' && (startsWith(s_, i_, u"am/pm") || startsWith(s_, i_, u"a/p"))) {
      bool full = startsWith(s_, i_, u"am/pm");
      Token t(Code::AmPm);
      t.width = full ? 2 : 1;
      t.lower = c == u'a';
      section_.tokens.push_back(std::move(t));
      i_ += full ? 5 : 3;
      return true;
    }
    if (l == u'b' && i_ + 1 < s_.size() && (s_[i_ + 1] == u'1' || s_[i_ + 1] == u'2')) {
      i_ += 2;  // a calendar choice; the Gregorian calendar is always used
      return true;
    }
    Code code;
    switch (l) {
      case u'y':
      case u'e':
        code = Code::Year;
        break;
      case u'm':
        code = Code::Month;
        break;
      case u'd':
        code = Code::Day;
        break;
      case u'h':
        code = Code::Hour;
        break;
      case u's':
        code = Code::Second;
        break;
      default: {
        size_t n = charLength(s_, i_);
        addLiteral(section_, utf8(i_, n));
        i_ += n;
        return true;
      }
    }
    size_t run = 0;
    while (i_ < s_.size() && lower(s_[i_]) == l) ++i_, ++run;
    // A run of one letter in either case is one token, so "Yyyy" has width 4. The cap keeps the
    // width within a byte; 256 would wrap to 0.
    uint8_t width = uint8_t(run > 255 ? 255 : run);
    if (l == u'e') width = 4;  // the era year of the Gregorian calendar is the year
    addToken(section_, code, width);
    return true;
  }

  bool bracket(std::u16string_view& override) {
    size_t close = s_.find(u']', i_ + 1);
    if (close == std::u16string_view::npos) return false;
    std::u16string_view content = s_.substr(i_ + 1, close - i_ - 1);
    i_ = close + 1;
    if (content.empty()) return true;
    char16_t first = lower(content[0]);
    if (first == u'$') {
      // [$SYMBOL-LOCALE]: the symbol is shown, the locale is not used except for the
      // system date and time tags.
      size_t dash = content.find(u'-');
      // For "[$USD-409]" the dash is at 4 and three characters, USD, are shown. For "[$-F800]" it
      // is at 1, the count is 0 and addLiteral adds nothing.
      addLiteral(section_,
                 toUtf8(content.substr(1, dash == content.npos ? content.npos : dash - 1)));
      if (dash != content.npos) {
        std::string hex = toUtf8(content.substr(dash + 1));
        uint32_t locale = 0;
        // The result is not checked: text that is no hex number leaves locale at 0, which matches
        // neither tag. Only the low 16 bits are compared, and with several tags the last one wins.
        std::from_chars(hex.data(), hex.data() + hex.size(), locale, 16);
        if ((locale & 0xFFFF) == 0xF800) override = kSystemLongDate;
        if ((locale & 0xFFFF) == 0xF400) override = kSystemTime;
      }
      return true;
    }
    if (first == u'<' || first == u'>' || first == u'=')
      return parseCondition(content, section_.condition);
    if (first == u'h' || first == u'm' || first == u's') {
      bool same = true;
      // All characters must be the same letter: "[hh]" is elapsed hours of width 2, while
      // "[Magenta]" starts with m but is passed over as a colour.
      for (char16_t c : content) same = same && lower(c) == first;
      if (same) {
        Token t(Code::Elapsed);
        t.unit = char(first);
        t.width = uint8_t(content.size() > 255 ? 255 : content.size());
        section_.tokens.push_back(std::move(t));
        return true;
      }
    }
    // Colours ([Red], [Color12]) and other switches are recognised and not shown.
    return true;
  }

  std::u16string_view s_;
  Section& section_;
  size_t i_ = 0;
};

// The raw tokens of a number, scientific or fraction section as literal text.
std::string literalText(const Token& t) {
  switch (t.code) {
    case Code::Literal:
      return t.text;
    case Code::Digit:
      return std::string(1, t.place);
    case Code::Point:
      return ".";
    case Code::Exponent:
      return std::string(t.lower ? "e" : "E") + t.sign;
    case Code::Slash:
      return "/";
    case Code::Denominator: {
      std::string out;
      out += std::to_string(t.number);
      return out;
    }
    default:
      return {};
  }
}

// Rebuilds the token list with `keep` deciding per token; others become literals.
template <typename Keep>
void rebuild(Section& section, Keep keep) {
  // keep is called once per token in order, so it may carry state such as "point already seen" and
  // may change the token. Tokens before i may already be moved from, so it should read only from i
  // on.
  std::vector<Token> raw = std::move(section.tokens);
  section.tokens.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (keep(raw, i)) {
      if (raw[i].code == Code::Literal && raw[i].place != kComma)
        addLiteral(section, raw[i].text);
      else
        section.tokens.push_back(std::move(raw[i]));
    } else {
      addLiteral(section, literalText(raw[i]));
    }
  }
}

// Two passes: the first reduces the tokens to date codes, sub-seconds and text, the second decides
// which months are minutes. The second needs the finished list, as it looks both ways from each m.
void finishDate(Section& section) {
  // Sub-second digits: zeros right after a decimal point (at most three).
  std::vector<Token> raw = std::move(section.tokens);
  section.tokens.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    Token& t = raw[i];
    if (t.code == Code::Point && i + 1 < raw.size() && raw[i + 1].code == Code::Digit &&
        raw[i + 1].place == '0') {
      size_t zeros = 0;
      while (i + 1 + zeros < raw.size() && raw[i + 1 + zeros].code == Code::Digit &&
             raw[i + 1 + zeros].place == '0' && zeros < 3)
        ++zeros;
      Token sub(Code::SubSecond);
      sub.width = uint8_t(zeros);
      section.tokens.push_back(std::move(sub));
      section.subSecondPlaces = std::max(section.subSecondPlaces, int(zeros));
      // "ss.0000" gives three places here; the loop resumes at the fourth zero, which becomes the
      // text 0.
      i += zeros;
    } else if (isDateCode(t.code)) {
      section.tokens.push_back(std::move(t));
    } else if (t.code == Code::General || t.code == Code::At) {
      // not shown in a date
    } else {
      addLiteral(section, literalText(t));
    }
  }
  // m and mm are minutes right after an hour or right before a second.
  auto dateTokenAt = [&](size_t i) { return isDateCode(section.tokens[i].code); };
  for (size_t i = 0; i < section.tokens.size(); ++i) {
    Token& t = section.tokens[i];
    if (t.code == Code::AmPm) section.twelveHour = true;
    if (t.code != Code::Month || t.width > 2) continue;
    bool minute = false;
    for (size_t j = i; j-- > 0;) {
      // Literals and AM/PM are skipped to reach the nearest date code. In "m/d/yyyy h:mm" the
      // first m has none before it and a day after it, so it stays a month; mm follows the hour
      // and becomes minutes. In "mm:ss" the second after it decides.
      if (!dateTokenAt(j) || section.tokens[j].code == Code::AmPm) continue;
      const Token& p = section.tokens[j];
      minute = p.code == Code::Hour || (p.code == Code::Elapsed && p.unit == 'h');
      break;
    }
    for (size_t j = i + 1; !minute && j < section.tokens.size(); ++j) {
      if (!dateTokenAt(j) || section.tokens[j].code == Code::AmPm) continue;
      const Token& n = section.tokens[j];
      minute = n.code == Code::Second || (n.code == Code::Elapsed && n.unit == 's');
      break;
    }
    if (minute) t.code = Code::Minute;
  }
}

// Commas: between integer placeholders they group thousands; after the last
// placeholder (or another such comma) each one divides by 1000; elsewhere among the
// placeholders they are dropped; before any placeholder they are text.
void resolveCommas(Section& section, bool grouping) {
  std::vector<Token>& t = section.tokens;
  // t.size() stands for none. With no placeholder, firstDigit < i fails and each comma stays text;
  // with no point, i < point holds for every comma.
  size_t lastDigit = t.size();
  size_t firstDigit = t.size();
  size_t point = t.size();
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].code == Code::Digit) {
      if (firstDigit == t.size()) firstDigit = i;
      lastDigit = i;
    }
    if (t[i].code == Code::Point && point == t.size()) point = i;
  }
  std::vector<Token> out;
  bool scaling = false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (!isComma(t[i])) {
      scaling = false;
      out.push_back(std::move(t[i]));
      continue;
    }
    bool before = firstDigit < i;
    bool after = lastDigit > i && lastDigit != t.size();
    Code previous = i > 0 ? t[i - 1].code : Code::Literal;
    // In "#,##0,," the first comma groups and the last two take the scale to -6; scaling lets the
    // second of them count although a comma precedes it. A comma that text separates from the last
    // placeholder is shown as text.
    if (before && !after && (previous == Code::Digit || previous == Code::Point || scaling)) {
      section.scale -= 3;
      scaling = true;
    } else if (before && after) {
      // A comma between placeholders but past the point is dropped without switching grouping on;
      // so are all such commas when grouping is false, as for scientific sections.
      if (grouping && i < point) section.grouping = true;
    } else {
      Token literal(Code::Literal);
      literal.text = ",";
      out.push_back(std::move(literal));
    }
  }
  section.tokens.clear();
  for (Token& token : out) {
    if (token.code == Code::Literal)
      addLiteral(section, token.text);
    else
      section.tokens.push_back(std::move(token));
  }
}

void finishNumber(Section& section) {
  resolveCommas(section, true);
  bool afterPoint = false;
  rebuild(section, [&](std::vector<Token>& raw, size_t i) {
    Token& t = raw[i];
    if (t.code == Code::Point) {
      // Only the first point is the decimal one. "0.0.0" has one integer and two fraction places,
      // with the second point shown as text.
      if (afterPoint) return false;
      afterPoint = section.hasPoint = true;
      return true;
    }
    if (t.code == Code::Digit) {
      t.area = afterPoint ? Area::Fraction : Area::Integer;
      ++(afterPoint ? section.fractionPlaces : section.integerPlaces);
      return true;
    }
    return t.code == Code::Literal || t.code == Code::General;
  });
}

void finishScientific(Section& section) {
  resolveCommas(section, false);
  bool afterPoint = false, afterExponent = false;
  rebuild(section, [&](std::vector<Token>& raw, size_t i) {
    Token& t = raw[i];
    if (t.code == Code::Exponent) {
      if (afterExponent) return false;
      afterExponent = true;
      return true;
    }
    if (t.code == Code::Point) {
      if (afterPoint || afterExponent) return false;
      afterPoint = section.hasPoint = true;
      return true;
    }
    if (t.code == Code::Digit) {
      // "0.00E+00" counts one integer, two fraction and two exponent places. A point after the
      // exponent is text, so it cannot move digits into another area.
      t.area = afterExponent ? Area::Exponent : afterPoint ? Area::Fraction : Area::Integer;
      ++(afterExponent ? section.exponentPlaces
         : afterPoint  ? section.fractionPlaces
                       : section.integerPlaces);
      return true;
    }
    return t.code == Code::Literal;
  });
}

// slash is an index into the section's tokens, so nothing may be added, removed or merged before
// the rebuild. Commas are therefore handled in place here, since resolveCommas could shift the
// index.
void finishFraction(Section& section, size_t slash) {
  std::vector<Token>& t = section.tokens;
  // The numerator: the placeholders right before the bar; the integer part: the
  // placeholders before those.
  size_t numeratorStart = slash;
  while (numeratorStart > 0 && t[numeratorStart - 1].code == Code::Digit) --numeratorStart;
  size_t denominatorEnd = slash + 1;
  if (denominatorEnd < t.size() && t[denominatorEnd].code == Code::Denominator) {
    ++denominatorEnd;
  } else {
    while (denominatorEnd < t.size() && t[denominatorEnd].code == Code::Digit) ++denominatorEnd;
  }
  for (size_t i = 0; i < numeratorStart; ++i)
    if (isComma(t[i])) {
      bool digitBefore = false, digitAfter = false;
      for (size_t j = 0; j < i; ++j) digitBefore = digitBefore || t[j].code == Code::Digit;
      for (size_t j = i + 1; j < numeratorStart; ++j)
        digitAfter = digitAfter || t[j].code == Code::Digit;
      if (digitBefore && digitAfter) {
        section.grouping = true;
        // The emptied token holds its position until the rebuild, where addLiteral drops it. A
        // comma without placeholders on both sides keeps its text.
        t[i].text.clear();
      }
    }
  rebuild(section, [&](std::vector<Token>& raw, size_t i) {
    Token& token = raw[i];
    if (i == slash) return true;
    if (token.code == Code::Denominator) return i == slash + 1;
    if (token.code == Code::Digit) {
      if (i < numeratorStart) {
        token.area = Area::Integer;
        ++section.integerPlaces;
      } else if (i < slash) {
        token.area = Area::Numerator;
        ++section.numeratorPlaces;
      } else if (i < denominatorEnd) {
        token.area = Area::DenominatorDigits;
        ++section.denominatorPlaces;
      } else {
        return false;
      }
      return true;
    }
    if (isComma(token)) {
      token.place = 0;  // a plain literal now (empty when it groups)
      return true;
    }
    return token.code == Code::Literal;
  });
}

bool compileSection(std::u16string_view text, Section& section) {
  std::u16string_view override;
  if (!Scanner(text, section).scan(override)) return false;
  // A system tag replaces the section's whole text, so the first scan's tokens and scale are
  // thrown away and only the condition is carried over. The fixed formats hold no brackets, so a
  // second override cannot arise.
  if (!override.empty()) {
    Condition condition = section.condition;
    section = Section();
    std::u16string_view none;
    Scanner(override, section).scan(none);
    section.condition = condition;
  }
  std::vector<Token>& t = section.tokens;
  bool date = false, at = false;
  size_t firstDigit = t.size(), slash = t.size(), exponent = t.size();
  for (size_t i = 0; i < t.size(); ++i) {
    date = date || isDateCode(t[i].code);
    at = at || t[i].code == Code::At;
    if (t[i].code == Code::Digit && firstDigit == t.size()) firstDigit = i;
    // A bar counts only with a placeholder somewhere before it and one, or a fixed number,
    // directly after: "0 / 0" has a space there and is a plain number section.
    if (t[i].code == Code::Slash && slash == t.size() && firstDigit < i && i + 1 < t.size() &&
        (t[i + 1].code == Code::Digit || t[i + 1].code == Code::Denominator))
      slash = i;
    if (t[i].code == Code::Exponent && exponent == t.size() && firstDigit < i) exponent = i;
  }
  // The order matters: a date code outranks everything, so the slashes of "m/d/yyyy" are text, and
  // @ outranks placeholders, so the 0 in "@0" is text.
  if (date) {
    section.kind = Kind::Date;
    finishDate(section);
  } else if (at) {
    section.kind = Kind::Text;
    rebuild(section, [](std::vector<Token>& raw, size_t i) {
      return raw[i].code == Code::At || (raw[i].code == Code::Literal && !isComma(raw[i]));
    });
  } else if (slash != t.size()) {
    section.kind = Kind::Fraction;
    finishFraction(section, slash);
  } else if (exponent != t.size()) {
    section.kind = Kind::Scientific;
    finishScientific(section);
  } else {
    section.kind = Kind::Number;
    finishNumber(section);
  }
  return true;
}

}  // namespace

bool Condition::matches(double v) const {
  // An op that is none of the six comparisons means no condition and accepts every value. NaN
  // fails all of them but NotEqual.
  switch (op) {
    case Less:
      return v < value;
    case LessEqual:
      return v <= value;
    case Greater:
      return v > value;
    case GreaterEqual:
      return v >= value;
    case Equal:
      return v == value;
    case NotEqual:
      return v != value;
    default:
      return true;
  }
}

bool compileSections(std::u16string_view text, std::vector<Section>& sections) {
  sections.clear();
  size_t start = 0;
  // Running to i == text.size() closes the last section too, even an empty one: an empty text
  // gives one section and "0;" two.
  for (size_t i = 0; i <= text.size();) {
    if (i == text.size() || text[i] == u';') {
      // At most four sections; a fifth fails. After false, sections may hold part of the result,
      // so it is of use only on true.
      if (sections.size() == 4) return false;
      sections.emplace_back();
      if (!compileSection(text.substr(start, i - start), sections.back())) return false;
      start = ++i;
      continue;
    }
    char16_t c = text[i];
    // Quotes, brackets and escapes must be skipped as the Scanner reads them, so that a semicolon
    // inside them does not split: 0\;0;@ gives the two sections 0\;0 and @.
    if (c == u'"') {
      size_t close = text.find(u'"', i + 1);
      if (close == text.npos) return false;
      i = close + 1;
    } else if (c == u'[') {
      size_t close = text.find(u']', i + 1);
      if (close == text.npos) return false;
      i = close + 1;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      // An escape character at the very end moves by one only; two would step past text.size() and
      // the last section would not be compiled.
      i += i + 1 < text.size() ? 2 : 1;
    } else {
      ++i;
    }
  }
  return true;
}

}  // namespace kelda::numfmt
