#pragma once
// RC4 CryptoAPI (FILEPASS versions 2.2, 3.2 and 4.2):
//   H0 = SHA-1(salt + password as UTF-16LE),
//   key of block b = the first keyBits/8 bytes of SHA-1(H0 + b as 32-bit little-endian);
//   a 40-bit key is those 5 bytes followed by 11 zero bytes (a 16-byte RC4 key: the 5-byte
//   key gives another key stream).
// Key sizes are 40 to 128 bits in whole bytes. The password is checked with SHA-1 of the
// verifier (rc4_blocks.h).
//
// What we write: version 4.2, 128-bit keys, flags fCryptoAPI | fDocProps (the document
// property streams stay plain), the algorithm ids of RC4 (0x6801) and SHA-1 (0x8004),
// provider type 1 and the name of the Microsoft Enhanced Cryptographic Provider.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "kelda/biff/crypto/file_pass.h"
#include "kelda/biff/crypto/password.h"
#include "kelda/biff/crypto/rc4_blocks.h"

namespace kelda::biff::crypto {

// The key size of what we write (LibreOffice 7.4 opens no 40-bit RC4 CryptoAPI file).
inline constexpr uint32_t kWrittenKeyBits = 128;

class CryptoApiKeys final : public BlockKeys {
 public:
  // keyBits: 40 to 128, a multiple of 8.
  CryptoApiKeys(std::span<const uint8_t, 16> salt, uint32_t keyBits, const Password& password);
  size_t keyLength() const override { return keyBits_ == 40 ? 16 : keyBits_ / 8; }
  void keyOf(uint32_t block, uint8_t* key) const override;
  bool fits(const FilePass& filePass) const;

 private:
  SecretBytes h0_;
  uint32_t keyBits_;
};

// The FILEPASS body we write (200 bytes) for the password, with this salt and verifier.
std::string cryptoApiFilePass(const Password& password, std::span<const uint8_t, 16> salt,
                              std::span<const uint8_t, 16> verifier);

}  // namespace kelda::biff::crypto
