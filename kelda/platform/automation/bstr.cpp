#include "kelda/platform/automation/bstr.h"

#include <cstdlib>
#include <cstring>
#include <new>

// A BSTR points at its first unit; the 32-bit byte length sits in the 4 bytes
// before it, and a zero unit follows the last one. The block is allocated with
// 4 more bytes in front so that the text stays 8-byte aligned.
namespace {
constexpr size_t kPrefix = 8;
}

extern "C" BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length) {
  if (length > (UINT32_MAX - kPrefix - 2) / 2) return nullptr;
  size_t bytes = size_t(length) * 2;
  auto* block = static_cast<char*>(std::malloc(kPrefix + bytes + 2));
  if (!block) return nullptr;
  uint32_t len32 = static_cast<uint32_t>(bytes);
  std::memcpy(block + kPrefix - 4, &len32, 4);
  auto* units = reinterpret_cast<OLECHAR*>(block + kPrefix);
  if (text)
    std::memcpy(units, text, bytes);
  else
    std::memset(units, 0, bytes);
  units[length] = 0;
  return units;
}

extern "C" BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  uint32_t n = 0;
  while (text[n]) ++n;
  return SysAllocStringLen(text, n);
}

extern "C" void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<char*>(text) - kPrefix);
}

extern "C" uint32_t SysStringLen(BSTR text) {
  if (!text) return 0;
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<char*>(text) - 4, 4);
  return bytes / 2;
}

namespace kelda::automation {

BSTR allocBstr(std::u16string_view text) {
  if (text.size() > UINT32_MAX / 4) throw std::bad_alloc();
  BSTR b = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
  if (!b) throw std::bad_alloc();
  return b;
}

}  // namespace kelda::automation

namespace kelda {

std::string toUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  appendUtf8(out, text);
  return out;
}

namespace {

bool isHighSurrogate(uint32_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(uint32_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Texts are mostly ASCII: four units at a time are tested with one load and, when all are
// below 0x80, passed as four bytes.
constexpr size_t kBlock = 4;
bool asciiBlockAt(std::u16string_view text, size_t i) {
  if (text.size() - i < kBlock) return false;
  uint64_t units;  // each 16-bit lane one unit, whatever the byte order
  std::memcpy(&units, text.data() + i, sizeof units);
  return (units & 0xFF80FF80FF80FF80u) == 0;
}

}  // namespace

size_t utf8Length(std::u16string_view text) {
  size_t bytes = text.size();
  for (size_t i = 0; i < text.size(); ++i) {
    if (asciiBlockAt(text, i)) {
      i += kBlock - 1;
      continue;
    }
    const uint32_t c = text[i];
    if (c < 0x80) continue;
    if (c < 0x800) {
      bytes += 1;
    } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      bytes += 2;  // four bytes for the pair's two units
      ++i;
    } else {
      bytes += 2;  // a unit of the BMP, or U+FFFD for an unpaired surrogate
    }
  }
  return bytes;
}

char* writeUtf8(char* p, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (asciiBlockAt(text, i)) {
      for (size_t k = 0; k < kBlock; ++k) *p++ = char(text[i + k]);
      i += kBlock - 1;
      continue;
    }
    uint32_t c = text[i];
    if (c < 0x80) {
      *p++ = char(c);
      continue;
    }
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *p++ = char(0xC0 | (c >> 6));
      *p++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *p++ = char(0xE0 | (c >> 12));
      *p++ = char(0x80 | ((c >> 6) & 0x3F));
      *p++ = char(0x80 | (c & 0x3F));
    } else {
      *p++ = char(0xF0 | (c >> 18));
      *p++ = char(0x80 | ((c >> 12) & 0x3F));
      *p++ = char(0x80 | ((c >> 6) & 0x3F));
      *p++ = char(0x80 | (c & 0x3F));
    }
  }
  return p;
}

void appendUtf8(std::string& out, std::u16string_view text) {
  // Room for the exact length, made once, and the bytes written through a pointer: several
  // times quicker than appending them one by one.
  const size_t start = out.size();
  out.resize(start + utf8Length(text));
  writeUtf8(out.data() + start, text);
}

std::u16string fromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    uint32_t c;
    size_t extra;
    if (b < 0x80) {
      c = b;
      extra = 0;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      extra = 3;
    } else {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k <= extra; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) break;
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (k <= extra) {  // cut short: one replacement for the whole broken sequence
      out += u'\uFFFD';
      i += k;
      continue;
    }
    static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out += u'\uFFFD';
      i += extra + 1;
      continue;
    }
    i += extra + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

}  // namespace kelda
