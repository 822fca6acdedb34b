#pragma once
// RC4 with MD5 keys (FILEPASS version 1.1, Office 97/2000 encryption):
//   H0 = MD5(password as UTF-16LE), K5 = first 5 bytes of MD5((H0[0..4] + salt) x 16),
//   key of block b = MD5(K5 + b as 32-bit little-endian), all 16 bytes.
// The password is checked with MD5 of the verifier (rc4_blocks.h).
//
//   Rc4StandardKeys keys(filePass.salt, password);
//   if (keys.fits(filePass)) ...
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "kelda/biff/crypto/file_pass.h"
#include "kelda/biff/crypto/password.h"
#include "kelda/biff/crypto/rc4_blocks.h"

namespace kelda::biff::crypto {

class Rc4StandardKeys final : public BlockKeys {
 public:
  Rc4StandardKeys(std::span<const uint8_t, 16> salt, const Password& password);
  size_t keyLength() const override { return 16; }
  void keyOf(uint32_t block, uint8_t* key) const override;
  bool fits(const FilePass& filePass) const;

 private:
  SecretBytes intermediate_;  // K5
};

// A FILEPASS body (54 bytes) for the password, with this salt and verifier.
std::string rc4FilePass(const Password& password, std::span<const uint8_t, 16> salt,
                        std::span<const uint8_t, 16> verifier);

}  // namespace kelda::biff::crypto
