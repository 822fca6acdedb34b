/*
 * Derives RC4 block keys from a password and salt by MD5, tests them against a parsed FILEPASS and
 * builds a FILEPASS body. The constructor does the salted hashing once and keeps 5 bytes, from
 * which keyOf makes each block's key. Both fits and rc4FilePass work through that same derivation.
 */
#include "kelda/biff/crypto/rc4_standard.h"

#include <cstring>

#include "kelda/biff/crypto/libcrypto.h"

namespace kelda::biff::crypto {

Rc4StandardKeys::Rc4StandardKeys(std::span<const uint8_t, 16> salt, const Password& password) {
  Digest md5(Digest::Md5);
  SecretBytes h0(16), h1(16);
  md5.update(password.utf16le()).finish(h0.data());
  // The rounds form one message of 16 x (5 + 16) = 336 bytes, hashed once by the finish below.
  for (int i = 0; i < 16; ++i) md5.update(h0.first(5)).update(salt);
  md5.finish(h1.data());
  intermediate_ = SecretBytes(h1.first(5));
}

void Rc4StandardKeys::keyOf(uint32_t block, uint8_t* key) const {
  const uint8_t number[4] = {uint8_t(block), uint8_t(block >> 8), uint8_t(block >> 16),
                             uint8_t(block >> 24)};
  Digest(Digest::Md5).update(intermediate_.view()).update(number).finish(key);
}

bool Rc4StandardKeys::fits(const FilePass& fp) const {
  // An MD5 hash has 16 bytes, so only that much of the stored hash field is compared.
  return fp.kind == EncryptionKind::Rc4 &&
         verifierMatches(*this, Digest::Md5, fp.encryptedVerifier,
                         std::span(fp.encryptedVerifierHash).first(16));
}

std::string rc4FilePass(const Password& password, std::span<const uint8_t, 16> salt,
                        std::span<const uint8_t, 16> verifier) {
  const Rc4StandardKeys keys(salt, password);
  std::array<uint8_t, 16> encryptedVerifier{}, encryptedHash{};
  encryptVerifier(keys, Digest::Md5, verifier, encryptedVerifier, encryptedHash);
  std::string body("\x01\x00\x01\x00\x01\x00", 6);
  body.append(reinterpret_cast<const char*>(salt.data()), salt.size());
  body.append(reinterpret_cast<const char*>(encryptedVerifier.data()), 16);
  body.append(reinterpret_cast<const char*>(encryptedHash.data()), 16);
  return body;
}

}  // namespace kelda::biff::crypto
