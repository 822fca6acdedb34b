/*
 * Stores each UTF-16 unit low byte first, whatever the byte order of the machine.
 */
#include "kelda/biff/crypto/password.h"

namespace kelda::biff::crypto {

Password::Password(std::u16string_view text) : utf16le_(2 * text.size()) {
  for (size_t i = 0; i < text.size(); ++i) {
    utf16le_[2 * i] = uint8_t(text[i]);
    utf16le_[2 * i + 1] = uint8_t(text[i] >> 8);
  }
}

}  // namespace kelda::biff::crypto
