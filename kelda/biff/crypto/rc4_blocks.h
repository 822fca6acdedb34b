#pragma once
// RC4 over a workbook stream in 1024-byte blocks, as both RC4 kinds use it: the byte at
// stream offset P is XORed with byte P mod 1024 of the key stream started afresh with the key
// of block P div 1024. Offsets count from the stream's first byte (the BOF), so bytes left
// plain still use up key stream; a record that crosses a block boundary changes key inside.
// Each block's 1024 key-stream bytes are made once, when the first byte of it is needed.
//
// The password check shared by both kinds: RC4 keyed for block 0 decrypts the encrypted
// verifier (16 bytes) and then, continuing, the encrypted hash of it; the password is right
// when the hash of the verifier (MD5 or SHA-1) equals that.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "kelda/biff/crypto/libcrypto.h"
#include "kelda/biff/crypto/record_cipher.h"
#include "kelda/biff/crypto/secret.h"

namespace kelda::biff::crypto {

// The RC4 key of each block, derived from the password.
class BlockKeys {
 public:
  virtual ~BlockKeys() = default;
  virtual size_t keyLength() const = 0;
  // Writes keyLength() bytes.
  virtual void keyOf(uint32_t block, uint8_t* key) const = 0;
};

// Whether the keys decrypt the verifier to its hash; the hash has the digest's size (16 or
// 20 bytes, at most 20).
bool verifierMatches(const BlockKeys& keys, Digest::Algorithm hash,
                     std::span<const uint8_t, 16> encryptedVerifier,
                     std::span<const uint8_t> encryptedHash);

// The encrypted verifier and hash for a verifier (what a writer stores in FILEPASS).
void encryptVerifier(const BlockKeys& keys, Digest::Algorithm hash,
                     std::span<const uint8_t, 16> verifier,
                     std::span<uint8_t, 16> encryptedVerifier, std::span<uint8_t> encryptedHash);

class BlockRc4Cipher final : public RecordCipher {
 public:
  static constexpr size_t kBlockSize = 1024;
  explicit BlockRc4Cipher(std::unique_ptr<BlockKeys> keys);
  ~BlockRc4Cipher() override;
  void decrypt(std::span<uint8_t> bytes, uint64_t offset, size_t) override { apply(bytes, offset); }
  void encrypt(std::span<uint8_t> bytes, uint64_t offset, size_t) override { apply(bytes, offset); }

  // Blocks whose key stream was made so far (each once when offsets only grow).
  uint64_t blocksKeyed() const { return blocksKeyed_; }

 private:
  void apply(std::span<uint8_t> bytes, uint64_t offset);
  void makeKeyStream(uint64_t block);

  std::unique_ptr<BlockKeys> keys_;
  SecretBytes key_;
  std::unique_ptr<Rc4> rc4_;
  std::array<uint8_t, kBlockSize> stream_{};
  uint64_t block_ = UINT64_MAX;  // whose key stream stream_ holds
  uint64_t blocksKeyed_ = 0;
};

}  // namespace kelda::biff::crypto
