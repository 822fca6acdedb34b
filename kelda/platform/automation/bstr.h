#pragma once
// BSTR helpers for C++: ownership, and conversion between UTF-16 and UTF-8.
#include <string>
#include <string_view>

#include "kelda/platform/automation/com.h"

namespace kelda::automation {

// A new BSTR holding the text (never null; the empty text is an empty BSTR).
BSTR allocBstr(std::u16string_view text);

// The text of a BSTR; a null BSTR is the empty text.
inline std::u16string_view bstrView(const OLECHAR* b) {
  return b ? std::u16string_view(b, SysStringLen(const_cast<BSTR>(b))) : std::u16string_view();
}

// Owns one BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::u16string_view text) : b_(allocBstr(text)) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { SysFreeString(b_); }
  BSTR get() const { return b_; }
  BSTR release() {
    BSTR b = b_;
    b_ = nullptr;
    return b;
  }
  BSTR* out() {
    SysFreeString(b_);
    b_ = nullptr;
    return &b_;
  }

 private:
  BSTR b_ = nullptr;
};

}  // namespace kelda::automation

namespace kelda {

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view text);
// Appends the UTF-8 form of text to out (unpaired surrogates as U+FFFD).
void appendUtf8(std::string& out, std::u16string_view text);
// The bytes of text's UTF-8 form, as appendUtf8 and writeUtf8 make it.
size_t utf8Length(std::u16string_view text);
// Writes text's UTF-8 form (utf8Length(text) bytes) at p; returns the end of what it wrote.
char* writeUtf8(char* p, std::u16string_view text);
// UTF-8 to UTF-16; malformed bytes become U+FFFD.
std::u16string fromUtf8(std::string_view text);

}  // namespace kelda
