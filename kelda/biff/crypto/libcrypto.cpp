/*
 * Wraps OpenSSL's EVP calls as a digest, an RC4 key stream and a source of random bytes. They
 * share one library context with its fetched algorithms, built on first use and kept for the
 * process. A missing algorithm or a failed call ends in a kelda::Error.
 */
#include "kelda/biff/crypto/libcrypto.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <climits>
#include <string>

#include "kelda/platform/failure.h"

namespace kelda::biff::crypto {

namespace {

// The library context and the algorithms fetched from it once per process.
struct Library {
  OSSL_LIB_CTX* context = nullptr;
  OSSL_PROVIDER* legacy = nullptr;
  OSSL_PROVIDER* standard = nullptr;
  EVP_MD* md5 = nullptr;
  EVP_MD* sha1 = nullptr;
  EVP_CIPHER* rc4 = nullptr;

  // Does not throw: whatever cannot be had stays null, and the code that needs it tests the
  // pointer and calls unavailable.
  Library() {
    context = OSSL_LIB_CTX_new();
    if (!context) return;
    legacy = OSSL_PROVIDER_load(context, "legacy");
    standard = OSSL_PROVIDER_load(context, "default");
    md5 = EVP_MD_fetch(context, "MD5", nullptr);
    sha1 = EVP_MD_fetch(context, "SHA1", nullptr);
    rc4 = EVP_CIPHER_fetch(context, "RC4", nullptr);
    ERR_clear_error();  // a missing provider is reported when an algorithm is used
  }
  // Releases in reverse order: algorithms before the providers they came from, and the context
  // last.
  ~Library() {
    EVP_CIPHER_free(rc4);
    EVP_MD_free(sha1);
    EVP_MD_free(md5);
    if (standard) OSSL_PROVIDER_unload(standard);
    if (legacy) OSSL_PROVIDER_unload(legacy);
    OSSL_LIB_CTX_free(context);
  }
};

const Library& library() {
  // A function-local static is initialized once, even when several threads arrive together.
  static const Library lib;
  return lib;
}

[[noreturn]] void unavailable(const std::string& what) {
  std::string why = what + " is not available from OpenSSL's libcrypto";
  if (what == "RC4" && !library().legacy) why += " (its legacy provider could not be loaded)";
  throw Error(status::kFail, why);
}

[[noreturn]] void failed(const char* what) {
  // Empties the thread's OpenSSL error queue, so that later OpenSSL calls on this thread do not
  // find these errors.
  ERR_clear_error();
  throw Error(status::kFail, std::string("OpenSSL's libcrypto failed to ") + what);
}

}  // namespace

void randomBytes(std::span<uint8_t> bytes) {
  if (!library().context) unavailable("a library context");
  if (!bytes.empty() && RAND_bytes_ex(library().context, bytes.data(), bytes.size(), 0) != 1)
    failed("make random bytes");
}

Digest::Digest(Algorithm algorithm) : ctx_(nullptr), algorithm_(algorithm) {
  const EVP_MD* md = algorithm == Md5 ? library().md5 : library().sha1;
  if (!md) unavailable(algorithm == Md5 ? "MD5" : "SHA-1");
  size_ = size_t(EVP_MD_get_size(md));
  ctx_ = EVP_MD_CTX_new();
  if (!ctx_ || EVP_DigestInit_ex2(ctx_, md, nullptr) != 1) {
    // The destructor does not run when a constructor throws, so the context is freed here; freeing
    // null does nothing.
    EVP_MD_CTX_free(ctx_);
    failed("start a digest");
  }
}

Digest::~Digest() {
  EVP_MD_CTX_free(ctx_);
}

Digest& Digest::update(std::span<const uint8_t> bytes) {
  if (!bytes.empty() && EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()) != 1)
    failed("hash bytes");
  return *this;
}

void Digest::finish(uint8_t* out) {
  unsigned int n = 0;
  // A finalized context takes no more data until it is initialized again, hence the second call.
  if (EVP_DigestFinal_ex(ctx_, out, &n) != 1 ||
      EVP_DigestInit_ex2(ctx_, algorithm_ == Md5 ? library().md5 : library().sha1, nullptr) != 1)
    failed("finish a digest");
}

Rc4::Rc4(std::span<const uint8_t> key) : ctx_(nullptr), keyLength_(key.size()) {
  if (!library().rc4) unavailable("RC4");
  if (key.empty() || key.size() > 256)
    throw Error(status::kInvalidArg, "an RC4 key has 1 to 256 bytes");
  ctx_ = EVP_CIPHER_CTX_new();
  // The cipher's default key length is 16 bytes: other lengths are set before the key.
  if (!ctx_ || EVP_CipherInit_ex2(ctx_, library().rc4, nullptr, nullptr, 1, nullptr) != 1 ||
      EVP_CIPHER_CTX_set_key_length(ctx_, int(key.size())) != 1) {
    EVP_CIPHER_CTX_free(ctx_);
    failed("set up RC4");
  }
  rekey(key);
}

Rc4::~Rc4() {
  EVP_CIPHER_CTX_free(ctx_);
}

void Rc4::rekey(std::span<const uint8_t> key) {
  // OpenSSL gets only a pointer to the key and reads the length set in the constructor, so a
  // shorter key would be read past its end.
  if (key.size() != keyLength_) throw Error(status::kInvalidArg, "an RC4 key of another length");
  // The null cipher argument keeps the cipher and key length already set; giving a key restarts
  // the key stream.
  if (EVP_CipherInit_ex2(ctx_, nullptr, key.data(), nullptr, 1, nullptr) != 1) failed("key RC4");
}

void Rc4::apply(uint8_t* bytes, size_t n) {
  while (n > 0) {
    // EVP_CipherUpdate takes an int length, so larger runs are split. The key stream carries on
    // between chunks, so the split does not alter the result.
    const int chunk = n > size_t(INT_MAX) ? INT_MAX : int(n);
    int written = 0;
    if (EVP_CipherUpdate(ctx_, bytes, &written, bytes, chunk) != 1 || written != chunk)
      failed("run RC4");
    bytes += chunk;
    n -= size_t(chunk);
  }
}

}  // namespace kelda::biff::crypto
