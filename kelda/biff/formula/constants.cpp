/*
 * Turns constant values into formula text: doubles with at most 15 significant digits, error codes
 * as their names, strings as quoted literals and stored arrays as brace lists. The array reader
 * formats its elements with the other functions. It moves a byte offset owned by the caller, so
 * several arrays in one block have to be read in the order they are stored.
 */
#include "kelda/biff/formula/constants.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace kelda::biff::formula {

namespace {

// A byte past the end counts as 0, so a caller that must tell short data from a real zero checks
// the length first.
uint32_t le16(std::span<const uint8_t> b, size_t at) {
  return (at < b.size() ? b[at] : 0u) | (at + 1 < b.size() ? b[at + 1] : 0u) << 8;
}

void appendAscii(std::u16string& out, std::string_view s) {
  out.append(s.begin(), s.end());
}

}  // namespace

std::u16string numberText(double value) {
  if (!std::isfinite(value)) return u"#NUM!";
  if (value == 0) return u"0";
  // The value rounded to 15 significant digits, as digits and a decimal exponent.
  char buf[40];
  // One digit before the point and 14 after it make 15, and a rounding carry already lands in the
  // exponent. 1234.5 prints as 1.23450000000000e+03: digits 12345, exponent 3, so the last branch
  // puts the point after 3 + 1 = 4 digits.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  const int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string s = value < 0 ? "-" : "";
  if (exponent > 20 || exponent < -9) {
    s += digits[0];
    if (digits.size() > 1) (s += '.') += digits.substr(1);
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    s += e;
  } else if (exponent < 0) {
    // 0.05 has the digit 5 and exponent -2, so one zero stands between the point and the digits.
    s += "0." + std::string(size_t(-exponent - 1), '0') + digits;
  } else if (size_t(exponent) + 1 >= digits.size()) {
    // 1200 has the digits 12 and exponent 3, so 4 - 2 = 2 zeros are added.
    s += digits + std::string(size_t(exponent) + 1 - digits.size(), '0');
  } else {
    s += digits.substr(0, size_t(exponent) + 1) + "." + digits.substr(size_t(exponent) + 1);
  }
  std::u16string out;
  appendAscii(out, s);
  return out;
}

std::u16string_view errorText(uint8_t code) {
  switch (code) {
    case 0x00:
      return u"#NULL!";
    case 0x07:
      return u"#DIV/0!";
    case 0x0F:
      return u"#VALUE!";
    case 0x17:
      return u"#REF!";
    case 0x1D:
      return u"#NAME?";
    case 0x24:
      return u"#NUM!";
    case 0x2A:
      return u"#N/A";
    default:
      return {};
  }
}

void appendStringLiteral(std::u16string& out, std::u16string_view text) {
  out += u'"';
  for (char16_t c : text) {
    if (c == u'"') out += u'"';
    out += c;
  }
  out += u'"';
}

bool appendArrayConstant(std::u16string& out, std::span<const uint8_t> extra, size_t& at,
                         Dialect dialect, const Text8& text8) {
  // BIFF8 stores columns - 1 and rows - 1; earlier versions the counts (0 columns
  // meaning 256).
  if (extra.size() - std::min(at, extra.size()) < 3) return false;
  size_t cols = extra[at], rows = le16(extra, at + 1);
  if (dialect == Dialect::Biff8)
    ++cols, ++rows;
  else if (cols == 0)
    cols = 256;
  at += 3;
  // Built apart from `out`, so a failure leaves `out` as it was, though `at` may have moved by
  // then.
  std::u16string text = u"{";
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < cols; ++c) {
      // Values are stored row by row: a comma precedes each column but the first, a semicolon each
      // row but the first.
      if (c || r) text += c ? u',' : u';';
      if (at >= extra.size()) return false;
      const uint8_t kind = extra[at++];
      auto need = [&](size_t n) { return extra.size() - at >= n; };
      switch (kind) {
        case 0x00:  // empty
          // An empty element adds no text between its separators, yet its 8 bytes must still be
          // skipped to reach the next kind byte.
          if (!need(8)) return false;
          at += 8;
          break;
        case 0x01: {
          if (!need(8)) return false;
          double v;
          std::memcpy(&v, extra.data() + at, 8);
          text += numberText(v);
          at += 8;
          break;
        }
        case 0x02: {
          std::u16string s;
          if (dialect == Dialect::Biff8) {
            if (!need(3)) return false;
            // The length counts characters, so a wide string takes twice as many bytes.
            const size_t n = le16(extra, at);
            const bool wide = extra[at + 2] & 1;
            at += 3;
            if (!need(n * (wide ? 2 : 1))) return false;
            for (size_t i = 0; i < n; ++i)
              s += wide ? char16_t(le16(extra, at + 2 * i)) : char16_t(extra[at + i]);
            at += n * (wide ? 2 : 1);
          } else {
            if (!need(1)) return false;
            const size_t n = extra[at++];
            if (!need(n)) return false;
            s = text8(extra.subspan(at, n));
            at += n;
          }
          appendStringLiteral(text, s);
          break;
        }
        case 0x04:
          if (!need(8)) return false;
          text += extra[at] ? u"TRUE" : u"FALSE";
          at += 8;
          break;
        case 0x10: {
          if (!need(8)) return false;
          const auto e = errorText(extra[at]);
          if (e.empty()) return false;
          text += e;
          at += 8;
          break;
        }
        default:
          return false;
      }
    }
  }
  out += text;
  out += u'}';
  return true;
}

}  // namespace kelda::biff::formula
