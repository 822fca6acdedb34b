#pragma once
// Opening an encrypted workbook stream: the FILEPASS of its first substream says how it is
// encrypted (file_pass.h); the default password is tried first, then the one given; with the
// first that fits, a copy of the stream is decrypted (encrypted_records.h), which the reader
// then walks as if it had never been encrypted (its FILEPASS record is still there).
//
//   Password pw(u"secret");
//   Decryption d = decryptWorkbook(stream.data(), stream.version(), &pw);
//   if (d.outcome == Unlock::Decrypted) read(d.plain);
#include <cstdint>
#include <string>
#include <string_view>

#include "kelda/biff/crypto/file_pass.h"
#include "kelda/biff/crypto/password.h"

namespace kelda::biff::crypto {

// What a host may learn about a file's encryption (never the password).
struct Encryption {
  EncryptionKind kind = EncryptionKind::None;
  uint32_t keyBits = 0;     // 16 (XOR), 40 (RC4), 40 to 128 (RC4 CryptoAPI); 0 otherwise
  std::string description;  // "RC4 CryptoAPI, 128-bit key", or what is not supported
  bool opensWithDefaultPassword = false;
  bool encrypted() const { return kind != EncryptionKind::None; }
};

enum class Unlock : uint8_t {
  Plain,          // no FILEPASS: the stream is used as it is
  Decrypted,      // plain holds the decrypted stream
  NeedsPassword,  // no password was given and the default one does not fit
  WrongPassword,  // the password given does not fit (nor does the default one)
  Unsupported,    // a kind we cannot decrypt, or a damaged FILEPASS (see encryption.description)
};

struct Decryption {
  Unlock outcome = Unlock::Plain;
  Encryption encryption;
  std::string plain;
};

// `version` is the stream's FileFormat (1 BIFF2 ... 6 BIFF8); `password` may be null or empty
// (no password given). Throws kelda::Error(status::kFail) when libcrypto lacks an algorithm.
Decryption decryptWorkbook(std::string_view stream, int version, const Password* password);

}  // namespace kelda::biff::crypto
