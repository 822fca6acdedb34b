#pragma once
// MD5, SHA-1 and RC4 from OpenSSL's libcrypto, in a library context of our own so that the
// host process's OpenSSL settings are neither used nor changed. On OpenSSL 3 RC4 lives in the
// "legacy" provider; loading a provider by hand switches the implicit default one off, so the
// context loads both "legacy" and "default". When a provider or algorithm cannot be had (no
// legacy module installed, OPENSSL_MODULES pointing elsewhere), the classes below throw
// kelda::Error(status::kFail) naming what is missing.
//
//   crypto::Digest h(crypto::Digest::Sha1);
//   h.update(salt).update(password.utf16le());
//   uint8_t out[20];
//   h.finish(out);
//
//   crypto::Rc4 rc4(key);         // 5 to 16 bytes (any length 1-256)
//   rc4.apply(bytes, n);          // encrypts or decrypts in place, key stream continues
//
//   uint8_t salt[16];
//   crypto::randomBytes(salt);
#include <cstddef>
#include <cstdint>
#include <span>

struct evp_md_ctx_st;
struct evp_cipher_ctx_st;

namespace kelda::biff::crypto {

// Fills the bytes from libcrypto's random generator (salts, verifiers).
void randomBytes(std::span<uint8_t> bytes);

class Digest {
 public:
  enum Algorithm : uint8_t { Md5, Sha1 };
  explicit Digest(Algorithm algorithm);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  // 16 for MD5, 20 for SHA-1.
  size_t size() const { return size_; }
  Digest& update(std::span<const uint8_t> bytes);
  // Writes size() bytes and starts over for a new message.
  void finish(uint8_t* out);

 private:
  evp_md_ctx_st* ctx_;
  Algorithm algorithm_;
  size_t size_;
};

class Rc4 {
 public:
  explicit Rc4(std::span<const uint8_t> key);
  ~Rc4();
  Rc4(const Rc4&) = delete;
  Rc4& operator=(const Rc4&) = delete;

  // Starts the key stream again with another key of the same length.
  void rekey(std::span<const uint8_t> key);
  // XORs n bytes with the next n bytes of the key stream.
  void apply(uint8_t* bytes, size_t n);

 private:
  evp_cipher_ctx_st* ctx_;
  size_t keyLength_;
};

}  // namespace kelda::biff::crypto
