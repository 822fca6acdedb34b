#pragma once
// Bytes that hold a password or a key: a fixed-size buffer that is wiped (with
// OPENSSL_cleanse, which the optimiser may not drop) when it goes away. It never grows,
// so no copy of its bytes is left behind in freed memory.
//
//   SecretBytes key(16);
//   deriveInto(key.data());
//   ... use key ...     // wiped by the destructor
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace kelda::biff::crypto {

// Overwrites n bytes with zeros in a way the compiler keeps.
void wipe(void* bytes, size_t n);

class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(size_t size) : bytes_(size ? new uint8_t[size]() : nullptr), size_(size) {}
  explicit SecretBytes(std::span<const uint8_t> from);
  ~SecretBytes() { clear(); }
  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)), size_(other.size_) {
    other.size_ = 0;
  }
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;

  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint8_t& operator[](size_t i) { return bytes_[i]; }
  uint8_t operator[](size_t i) const { return bytes_[i]; }
  std::span<const uint8_t> view() const { return {bytes_.get(), size_}; }
  std::span<uint8_t> span() { return {bytes_.get(), size_}; }
  // The first n bytes (n at most size()).
  std::span<const uint8_t> first(size_t n) const { return view().first(n); }

  // Wipes and releases the bytes.
  void clear();

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
};

}  // namespace kelda::biff::crypto
