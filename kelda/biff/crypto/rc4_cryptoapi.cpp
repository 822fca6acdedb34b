/*
 * Turns a password and salt into RC4 keys by SHA-1, checks them against a parsed FILEPASS and
 * builds the FILEPASS body for written files. The constructor hashes the password once, and keyOf
 * derives each block's key from that stored hash. Both fits and cryptoApiFilePass hand a key
 * object to the verifier helpers, so checking and writing share one derivation.
 */
#include "kelda/biff/crypto/rc4_cryptoapi.h"

#include <cstring>

#include "kelda/biff/crypto/libcrypto.h"
#include "kelda/platform/failure.h"

namespace kelda::biff::crypto {

namespace {

constexpr std::u16string_view kWrittenProvider = u"Microsoft Enhanced Cryptographic Provider v1.0";

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}

}  // namespace

CryptoApiKeys::CryptoApiKeys(std::span<const uint8_t, 16> salt, uint32_t keyBits,
                             const Password& password)
    : h0_(20), keyBits_(keyBits) {
  // These bounds keep keyBits_ / 8 between 5 and 16, so keyOf never copies past the 20-byte hash.
  if (keyBits < 40 || keyBits > 128 || keyBits % 8 != 0)
    throwInvalidArg("an RC4 CryptoAPI key has 40 to 128 bits, in whole bytes");
  Digest(Digest::Sha1).update(salt).update(password.utf16le()).finish(h0_.data());
}

void CryptoApiKeys::keyOf(uint32_t block, uint8_t* key) const {
  const uint8_t number[4] = {uint8_t(block), uint8_t(block >> 8), uint8_t(block >> 16),
                             uint8_t(block >> 24)};
  SecretBytes hash(20);
  Digest(Digest::Sha1).update(h0_.view()).update(number).finish(hash.data());
  // The caller's buffer needs keyLength() bytes. At 40 bits that is 16 while only 5 are copied
  // below, so this clearing supplies the 11 zero bytes.
  std::memset(key, 0, keyLength());
  std::memcpy(key, hash.data(), keyBits_ / 8);
}

bool CryptoApiKeys::fits(const FilePass& fp) const {
  return fp.kind == EncryptionKind::Rc4CryptoApi && fp.keyBits == keyBits_ &&
         verifierMatches(*this, Digest::Sha1, fp.encryptedVerifier, fp.encryptedVerifierHash);
}

std::string cryptoApiFilePass(const Password& password, std::span<const uint8_t, 16> salt,
                              std::span<const uint8_t, 16> verifier) {
  const CryptoApiKeys keys(salt, kWrittenKeyBits, password);
  std::array<uint8_t, 16> encryptedVerifier{};
  std::array<uint8_t, 20> encryptedHash{};
  encryptVerifier(keys, Digest::Sha1, verifier, encryptedVerifier, encryptedHash);

  constexpr uint32_t flags = 0x04 | 0x08;  // fCryptoAPI, fDocProps
  std::string header;
  for (uint32_t v : {flags, 0u, 0x6801u, 0x8004u, kWrittenKeyBits, 1u, 0u, 0u}) put32(header, v);
  for (char16_t c : kWrittenProvider) {
    header.push_back(char(c & 0xFF));
    header.push_back(char(c >> 8));
  }
  // Ends the UTF-16 name. The header is then 32 + 92 + 2 = 126 bytes, the size put into the body.
  header.append(2, '\0');

  // The explicit length is needed because the literal holds zero bytes.
  std::string body("\x01\x00\x04\x00\x02\x00", 6);
  put32(body, flags);
  put32(body, uint32_t(header.size()));
  body += header;
  put32(body, 16);
  body.append(reinterpret_cast<const char*>(salt.data()), salt.size());
  body.append(reinterpret_cast<const char*>(encryptedVerifier.data()), encryptedVerifier.size());
  put32(body, 20);
  body.append(reinterpret_cast<const char*>(encryptedHash.data()), encryptedHash.size());
  return body;
}

}  // namespace kelda::biff::crypto
