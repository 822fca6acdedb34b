/*
 * Turns UTF-16 or UTF-8 input into escaped UTF-8 bytes. Both writeEscaped overloads look ASCII up
 * in a table built at compile time for the context and handle the rest by code point: the UTF-16
 * one joins surrogate pairs and encodes them, the UTF-8 one validates each sequence and copies its
 * bytes unchanged. The appendEscaped pair first grows the string to the worst case, because the
 * writers check no bounds.
 */
#include "kelda/platform/xmldom/escape.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace kelda::xmldom {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// What each ASCII character becomes in each context; empty means "itself".
using AsciiTable = std::array<std::string_view, 128>;

constexpr AsciiTable makeTable(Context context) {
  AsciiTable t{};
  for (int c = 0; c < 0x20; ++c) t[c] = kReplacement;
  t['\t'] = t['\n'] = t['\r'] = {};
  // Raw stops here, so "&", "<" and a carriage return stay literal; only the control characters
  // are replaced.
  if (context == Context::Raw) return t;
  t['&'] = "&amp;";
  t['<'] = "&lt;";
  t['\r'] = "&#13;";
  if (context == Context::Text) {
    t['>'] = "&gt;";
  } else {
    t['"'] = "&quot;";
    t['\t'] = "&#9;";
    t['\n'] = "&#10;";
  }
  return t;
}

// Indexed by the numeric value of Context, so the order must follow the enum.
constexpr std::array<AsciiTable, 3> kTables = {
    makeTable(Context::Text), makeTable(Context::Attribute), makeTable(Context::Raw)};

// Expects c to be 0x80 or more; ASCII would come out as an overlong two-byte form. U+20AC gives E2
// 82 AC.
char* writeUtf8(char* out, uint32_t c) {
  if (c < 0x800) {
    *out++ = char(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    *out++ = char(0xE0 | (c >> 12));
    *out++ = char(0x80 | ((c >> 6) & 0x3F));
  } else {
    *out++ = char(0xF0 | (c >> 18));
    *out++ = char(0x80 | ((c >> 12) & 0x3F));
    *out++ = char(0x80 | ((c >> 6) & 0x3F));
  }
  *out++ = char(0x80 | (c & 0x3F));
  return out;
}

char* put(char* out, std::string_view s) {
  std::memcpy(out, s.data(), s.size());
  return out + s.size();
}

bool isHighSurrogate(uint32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(uint32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Length of the well-formed UTF-8 sequence at s[i] and its code point, or 0 when the
// byte starts none.
size_t decodeUtf8(std::string_view s, size_t i, uint32_t& c) {
  auto b = static_cast<unsigned char>(s[i]);
  size_t n;
  if ((b & 0xE0) == 0xC0) {
    n = 2;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    c = b & 0x07;
  } else {
    return 0;
  }
  if (s.size() - i < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    auto cont = static_cast<unsigned char>(s[i + k]);
    if ((cont & 0xC0) != 0x80) return 0;
    c = (c << 6) | (cont & 0x3F);
  }
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 AF decodes to 0x2F, below the two-byte minimum of 0x80, so it is refused as overlong.
  if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

char* writeEscaped(char* out, std::u16string_view text, Context context) {
  const AsciiTable& table = kTables[static_cast<size_t>(context)];
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c < 0x80) {
      std::string_view sub = table[c];
      if (sub.empty())
        *out++ = char(c);
      else
        out = put(out, sub);
    } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      out = writeUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if ((c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE) {
      out = put(out, kReplacement);
    } else {
      out = writeUtf8(out, c);
    }
  }
  return out;
}

char* writeEscaped(char* out, std::string_view utf8, Context context) {
  const AsciiTable& table = kTables[static_cast<size_t>(context)];
  size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      std::string_view sub = table[b];
      if (sub.empty())
        *out++ = char(b);
      else
        out = put(out, sub);
      ++i;
      continue;
    }
    uint32_t c = 0;
    size_t n = decodeUtf8(utf8, i, c);
    if (n == 0 || c == 0xFFFE || c == 0xFFFF) {
      out = put(out, kReplacement);
      // After a malformed byte only that byte is skipped, so the next one is tried as a sequence
      // start; a well-formed U+FFFE or U+FFFF is skipped whole, giving one replacement for three
      // bytes.
      i += n == 0 ? 1 : n;
    } else {
      out = put(out, utf8.substr(i, n));
      i += n;
    }
  }
  return out;
}

void appendEscaped(std::string& out, std::u16string_view text, Context context) {
  size_t start = out.size();
  // Grown to the worst case, then cut to what was written: "a<b" as Text adds 18 bytes and keeps
  // 6.
  out.resize(start + kMaxEscapedPerUnit * text.size());
  out.resize(size_t(writeEscaped(out.data() + start, text, context) - out.data()));
}

void appendEscaped(std::string& out, std::string_view utf8, Context context) {
  size_t start = out.size();
  // The input must not view into out, since this resize may move the storage.
  out.resize(start + kMaxEscapedPerUnit * utf8.size());
  out.resize(size_t(writeEscaped(out.data() + start, utf8, context) - out.data()));
}

}  // namespace kelda::xmldom
