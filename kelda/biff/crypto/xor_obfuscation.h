#pragma once
// XOR obfuscation, the only encryption of BIFF2-BIFF7 files and the weakest of BIFF8.
//
// The password becomes at most 15 bytes (each UTF-16 unit's low byte, or its high byte when
// the low one is 0). Two 16-bit values are derived from them and stored in FILEPASS: the key
// (a starting code by length, XORed with one fixed matrix entry per set bit of each byte) and
// the verifier (the bytes folded from the last to the first, then the length, XOR 0xCE4B; the
// same verifier as a sheet's PASSWORD record). A 16-byte array is then made from the bytes,
// padded with fixed bytes and XORed with the key's low and high byte in turn, each rotated
// right by one bit.
//
// A data byte at stream offset P of a record whose data has L bytes is decrypted as
// rotate_right(c XOR array[(P + L) mod 16], 5), and encrypted as rotate_left(p, 5) XOR the
// same entry. Record headers and the records kept plain are not transformed but the offsets
// still count them.
//
//   if (xorPasswordFits(filePass, password)) XorCipher cipher(password); ...
#include <array>
#include <cstdint>
#include <string>

#include "kelda/biff/crypto/file_pass.h"
#include "kelda/biff/crypto/password.h"
#include "kelda/biff/crypto/record_cipher.h"

namespace kelda::biff::crypto {

// The key and verifier of a password; both 0 for an empty one (no password opens with them).
uint16_t xorKey(const Password& password);
uint16_t xorVerifier(const Password& password);

// Whether the password gives the FILEPASS's key and verifier.
bool xorPasswordFits(const FilePass& filePass, const Password& password);

// The FILEPASS body for a password: 6 bytes for BIFF8 (type 0 first), else 4.
std::string xorFilePass(const Password& password, bool biff8);

class XorCipher final : public RecordCipher {
 public:
  explicit XorCipher(const Password& password);
  ~XorCipher() override;
  void decrypt(std::span<uint8_t> bytes, uint64_t offset, size_t recordLength) override;
  void encrypt(std::span<uint8_t> bytes, uint64_t offset, size_t recordLength) override;

 private:
  std::array<uint8_t, 16> array_{};
};

}  // namespace kelda::biff::crypto
