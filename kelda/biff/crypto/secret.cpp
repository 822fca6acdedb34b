/*
 * Fills, moves and wipes the buffers for secrets; the destructor and move assignment both go
 * through clear(), which overwrites the bytes before freeing them.
 */
#include "kelda/biff/crypto/secret.h"

#include <openssl/crypto.h>

#include <cstring>

namespace kelda::biff::crypto {

void wipe(void* bytes, size_t n) {
  if (bytes && n) OPENSSL_cleanse(bytes, n);
}

SecretBytes::SecretBytes(std::span<const uint8_t> from) : SecretBytes(from.size()) {
  if (size_) std::memcpy(bytes_.get(), from.data(), size_);
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    // Without this, the pointer assignment would free the old bytes unwiped.
    clear();
    bytes_ = std::move(other.bytes_);
    size_ = other.size_;
    other.size_ = 0;
  }
  return *this;
}

void SecretBytes::clear() {
  wipe(bytes_.get(), size_);
  bytes_.reset();
  size_ = 0;
}

}  // namespace kelda::biff::crypto
