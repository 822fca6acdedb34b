#include "kelda/biff/crypto/xor_obfuscation.h"

#include <openssl/crypto.h>

#include "kelda/platform/failure.h"

namespace kelda::biff::crypto {

namespace {

constexpr size_t kMaxBytes = 15;

// The key's starting value by password length (1 to 15 bytes).
constexpr uint16_t kInitialCode[kMaxBytes] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C,
                                              0x0E10, 0xF1CE, 0x313E, 0x1872, 0xE139,
                                              0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};

// Seven entries per byte position, one per bit 0-6; the last password byte uses row 14.
constexpr uint16_t kMatrix[kMaxBytes][7] = {
    {0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09},
    {0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF},
    {0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0},
    {0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40},
    {0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5},
    {0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A},
    {0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9},
    {0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0},
    {0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC},
    {0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10},
    {0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168},
    {0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C},
    {0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD},
    {0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC},
    {0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4},
};

// What follows the password bytes in the 16-byte array.
constexpr uint8_t kPad[kMaxBytes] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                     0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};

// The password's bytes, wiped when they go.
struct PasswordBytes {
  uint8_t bytes[kMaxBytes] = {};
  size_t n = 0;
  explicit PasswordBytes(const Password& p) {
    // Units after the fifteenth byte are ignored, so passwords that differ only there are
    // equivalent.
    for (size_t i = 0; i < p.length() && n < kMaxBytes; ++i) {
      const char16_t unit = p.unit(i);
      // U+0061 gives 0x61; U+4E00 has a zero low byte and gives 0x4E.
      bytes[n++] = uint8_t(unit & 0xFF ? unit & 0xFF : unit >> 8);
    }
  }
  ~PasswordBytes() { OPENSSL_cleanse(bytes, sizeof bytes); }
  PasswordBytes(const PasswordBytes&) = delete;
  PasswordBytes& operator=(const PasswordBytes&) = delete;
};

// For n from 1 to 7. The operands are promoted to int, and the cast drops the bits above the byte.
uint8_t rotateRight(uint8_t v, int n) {
  return uint8_t(v >> n | v << (8 - n));
}
uint8_t rotateLeft(uint8_t v, int n) {
  return uint8_t(v << n | v >> (8 - n));
}

uint16_t keyOf(const PasswordBytes& pw) {
  if (pw.n == 0) return 0;
  uint16_t key = kInitialCode[pw.n - 1];
  for (size_t i = 0; i < pw.n; ++i) {
    // Rows are aligned to the end of the table: a 3-byte password uses rows 12, 13 and 14.
    const uint16_t* row = kMatrix[kMaxBytes - pw.n + i];
    for (int bit = 0; bit < 7; ++bit)
      if (pw.bytes[i] >> bit & 1) key ^= row[bit];
  }
  return key;
}

uint16_t verifierOf(const PasswordBytes& pw) {
  if (pw.n == 0) return 0;
  // Rotates the low 15 bits left by one, bit 14 going to bit 0, then XORs the byte in.
  auto fold = [](uint16_t v, uint8_t b) {
    return uint16_t((((v >> 14) & 1) | ((v << 1) & 0x7FFF)) ^ b);
  };
  uint16_t v = 0;
  for (size_t i = pw.n; i-- > 0;) v = fold(v, pw.bytes[i]);
  // For the single byte 0x61, v is 0x0061; folding in the length 1 gives 0x00C2 ^ 1 = 0x00C3, and
  // the last XOR gives 0xCE88.
  return uint16_t(fold(v, uint8_t(pw.n)) ^ 0xCE4B);
}

}  // namespace

uint16_t xorKey(const Password& password) {
  return keyOf(PasswordBytes(password));
}

uint16_t xorVerifier(const Password& password) {
  return verifierOf(PasswordBytes(password));
}

bool xorPasswordFits(const FilePass& fp, const Password& password) {
  const PasswordBytes pw(password);
  // An empty password yields 0 for both values and would match a FILEPASS that holds two zeros,
  // after which the XorCipher constructor would throw. The length test prevents that.
  return pw.n > 0 && keyOf(pw) == fp.xorKey && verifierOf(pw) == fp.xorVerifier;
}

std::string xorFilePass(const Password& password, bool biff8) {
  const PasswordBytes pw(password);
  const uint16_t key = keyOf(pw), verifier = verifierOf(pw);
  std::string body = biff8 ? std::string(2, '\0') : std::string();
  for (uint16_t v : {key, verifier}) {
    body.push_back(char(v & 0xFF));
    body.push_back(char(v >> 8));
  }
  return body;
}

XorCipher::XorCipher(const Password& password) {
  const PasswordBytes pw(password);
  if (pw.n == 0) throwInvalidArg("XOR obfuscation needs a password of one character or more");
  const uint16_t key = keyOf(pw);
  for (size_t i = 0; i < array_.size(); ++i) {
    // With 1 to 15 password bytes, i - pw.n runs from 0 to at most 14, so it stays inside kPad.
    const uint8_t source = i < pw.n ? pw.bytes[i] : kPad[i - pw.n];
    array_[i] = rotateRight(uint8_t(source ^ (i % 2 == 0 ? key & 0xFF : key >> 8)), 1);
  }
}

XorCipher::~XorCipher() {
  OPENSSL_cleanse(array_.data(), array_.size());
}

void XorCipher::decrypt(std::span<uint8_t> bytes, uint64_t offset, size_t recordLength) {
  // Offset 100 in a 20-byte record starts at 120 % 16 = 8. A record may be handled in parts if
  // each call passes its own offset and the same recordLength: the part at 108 starts at 0, just
  // where the first 8 bytes left off.
  size_t index = size_t((offset + recordLength) % 16);
  for (uint8_t& b : bytes) {
    b = rotateRight(uint8_t(b ^ array_[index]), 5);
    index = (index + 1) % 16;
  }
}

void XorCipher::encrypt(std::span<uint8_t> bytes, uint64_t offset, size_t recordLength) {
  size_t index = size_t((offset + recordLength) % 16);
  for (uint8_t& b : bytes) {
    // The inverse of decrypt, so the steps run in reverse order: 0x01 becomes 0x20 before the XOR,
    // and decrypt undoes the XOR and rotates 0x20 back to 0x01.
    b = uint8_t(rotateLeft(b, 5) ^ array_[index]);
    index = (index + 1) % 16;
  }
}

}  // namespace kelda::biff::crypto
