#pragma once
// A typed value for an attribute or an element's text: a string (UTF-16 or UTF-8), a
// signed or unsigned integer, a double or a float. It only views its string, so it is
// meant to be made at the call that passes it on. A bool is refused at compile time:
// say in words what it should read.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelda::xmldom {

class Value {
 public:
  enum class Kind : unsigned char { Utf8, Utf16, Signed, Unsigned, Double, Float };

  Value(std::string_view utf8) : kind_(Kind::Utf8), utf8_(utf8) {}
  Value(const char* utf8) : Value(std::string_view(utf8)) {}
  Value(const std::string& utf8) : Value(std::string_view(utf8)) {}
  Value(std::u16string_view text) : kind_(Kind::Utf16), utf16_(text) {}
  Value(const char16_t* text) : Value(std::u16string_view(text)) {}
  Value(const std::u16string& text) : Value(std::u16string_view(text)) {}
  template <std::signed_integral T>
  requires(!std::same_as<T, char>) Value(T v) : kind_(Kind::Signed), signed_(v) {}
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t> &&
           !std::same_as<T, char8_t> && !std::same_as<T, char>) Value(T v)
      : kind_(Kind::Unsigned), unsigned_(v) {}
  Value(double v) : kind_(Kind::Double), double_(v) {}
  Value(float v) : kind_(Kind::Float), float_(v) {}
  Value(bool) = delete;

  Kind kind() const { return kind_; }
  std::string_view utf8() const { return utf8_; }
  std::u16string_view utf16() const { return utf16_; }
  int64_t asSigned() const { return signed_; }
  uint64_t asUnsigned() const { return unsigned_; }
  double asDouble() const { return double_; }
  float asFloat() const { return float_; }
  // True for a string of no characters (numbers always have text).
  bool emptyText() const {
    return (kind_ == Kind::Utf8 && utf8_.empty()) || (kind_ == Kind::Utf16 && utf16_.empty());
  }

 private:
  Kind kind_;
  union {
    std::string_view utf8_;
    std::u16string_view utf16_;
    int64_t signed_;
    uint64_t unsigned_;
    double double_;
    float float_;
  };
};

}  // namespace kelda::xmldom
