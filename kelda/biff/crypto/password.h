#pragma once
// The password an encrypted workbook is opened or written with, held as UTF-16LE bytes in
// memory that is wiped when the object goes away. It is never logged or stored in the model.
//
//   crypto::Password pw(u"secret");
//   CXLSRead(book).read(path, &pw);
//
// kDefaultPassword is the password Excel encrypts with when a workbook's structure is
// protected but no password to open it was set; readers try it before asking for one, so
// such files open without a prompt.
#include <cstdint>
#include <span>
#include <string_view>

#include "kelda/biff/crypto/secret.h"

namespace kelda::biff::crypto {

inline constexpr std::u16string_view kDefaultPassword = u"VelvetSweatshop";

class Password {
 public:
  explicit Password(std::u16string_view text);
  Password(Password&&) noexcept = default;
  Password& operator=(Password&&) noexcept = default;

  // Number of UTF-16 units.
  size_t length() const { return utf16le_.size() / 2; }
  bool empty() const { return utf16le_.empty(); }
  char16_t unit(size_t i) const { return char16_t(utf16le_[2 * i] | utf16le_[2 * i + 1] << 8); }
  // The units as little-endian bytes, no terminator (what the RC4 keys hash).
  std::span<const uint8_t> utf16le() const { return utf16le_.view(); }

 private:
  SecretBytes utf16le_;
};

}  // namespace kelda::biff::crypto
