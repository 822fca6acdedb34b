/*
 * Checks and creates password verifiers, and applies RC4 at arbitrary stream offsets. Both
 * verifier functions run verifier and hash through block 0's key stream in one go, as the hash
 * continues where the verifier stops. The cipher keeps one block of key stream and remakes it when
 * an offset falls in another block.
 */
#include "kelda/biff/crypto/rc4_blocks.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

namespace kelda::biff::crypto {

namespace {

// The verifier (16 bytes) and its hash (16 or 20), decrypted or encrypted in one key stream.
struct VerifierBlock {
  uint8_t bytes[16 + 20] = {};
  // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory about to go away.
  ~VerifierBlock() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

void runBlockZero(const BlockKeys& keys, uint8_t* bytes, size_t n) {
  SecretBytes key(keys.keyLength());
  keys.keyOf(0, key.data());
  Rc4(key.view()).apply(bytes, n);
}

}  // namespace

bool verifierMatches(const BlockKeys& keys, Digest::Algorithm hash,
                     std::span<const uint8_t, 16> encryptedVerifier,
                     std::span<const uint8_t> encryptedHash) {
  Digest digest(hash);
  // Also bounds the copy below: a digest has at most 20 bytes, which is the room after the
  // verifier.
  if (encryptedHash.size() != digest.size()) return false;
  VerifierBlock v;
  std::memcpy(v.bytes, encryptedVerifier.data(), 16);
  std::memcpy(v.bytes + 16, encryptedHash.data(), encryptedHash.size());
  runBlockZero(keys, v.bytes, 16 + encryptedHash.size());
  uint8_t expected[20];
  digest.update({v.bytes, 16}).finish(expected);
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  const bool same = CRYPTO_memcmp(expected, v.bytes + 16, digest.size()) == 0;
  OPENSSL_cleanse(expected, sizeof expected);
  return same;
}

void encryptVerifier(const BlockKeys& keys, Digest::Algorithm hash,
                     std::span<const uint8_t, 16> verifier,
                     std::span<uint8_t, 16> encryptedVerifier, std::span<uint8_t> encryptedHash) {
  Digest digest(hash);
  VerifierBlock v;
  std::memcpy(v.bytes, verifier.data(), 16);
  digest.update(verifier).finish(v.bytes + 16);
  const size_t n = std::min(encryptedHash.size(), digest.size());
  runBlockZero(keys, v.bytes, 16 + digest.size());
  std::memcpy(encryptedVerifier.data(), v.bytes, 16);
  std::memcpy(encryptedHash.data(), v.bytes + 16, n);
}

BlockRc4Cipher::BlockRc4Cipher(std::unique_ptr<BlockKeys> keys)
    : keys_(std::move(keys)), key_(keys_->keyLength()) {
  // This key only serves to construct the Rc4 object; block_ still matches no real block, so the
  // first apply makes its key stream.
  keys_->keyOf(0, key_.data());
  rc4_ = std::make_unique<Rc4>(key_.view());
}

BlockRc4Cipher::~BlockRc4Cipher() {
  OPENSSL_cleanse(stream_.data(), stream_.size());
}

void BlockRc4Cipher::makeKeyStream(uint64_t block) {
  keys_->keyOf(uint32_t(block), key_.data());
  rc4_->rekey(key_.view());
  // XOR with zeros leaves the key stream itself in the buffer.
  stream_.fill(0);
  rc4_->apply(stream_.data(), stream_.size());
  block_ = block;
  ++blocksKeyed_;
}

void BlockRc4Cipher::apply(std::span<uint8_t> bytes, uint64_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    const uint64_t at = offset + done;
    // Example: 20 bytes at offset 2040 start in block 1 at 1016, so 8 are done there; the other 12
    // use block 2 from 0.
    if (at / kBlockSize != block_) makeKeyStream(at / kBlockSize);
    const size_t inBlock = size_t(at % kBlockSize);
    const size_t n = std::min(bytes.size() - done, kBlockSize - inBlock);
    for (size_t i = 0; i < n; ++i) bytes[done + i] ^= stream_[inBlock + i];
    done += n;
  }
}

}  // namespace kelda::biff::crypto
