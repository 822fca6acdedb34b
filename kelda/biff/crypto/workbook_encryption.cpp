/*
 * Inserts a FILEPASS record after the first record of a finished workbook stream, corrects the
 * stored stream positions and encrypts what follows, all in the caller's string. The order
 * matters: positions must be moved while the records are still plain, and the cipher needs the
 * final offsets. encryptWithCryptoApi supplies a random salt and verifier and a matching cipher
 * for this.
 */
#include "kelda/biff/crypto/workbook_encryption.h"

#include <array>
#include <memory>

#include "kelda/biff/crypto/encrypted_records.h"
#include "kelda/biff/crypto/libcrypto.h"
#include "kelda/biff/crypto/rc4_cryptoapi.h"
#include "kelda/platform/failure.h"

namespace kelda::biff::crypto {

namespace {

constexpr uint16_t kFilePass = 0x002F, kBoundSheet = 0x0085, kIndex = 0x020B, kExtSst = 0x00FF;
constexpr size_t kMaxRecordData = 8224;
constexpr int kBiff8 = 6;

uint16_t u16(const std::string& s, size_t at) {
  return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

// Adds `shift` to the 32-bit position at `at` when it lies inside the record's data.
void movePosition(std::string& s, size_t at, size_t end, uint32_t shift, bool keepZero = false) {
  // A position cut off by the end of the record is left alone.
  if (at + 4 > end) return;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(s[at + i])) << (8 * i);
  // A zero here stands for no position, so it must not become one.
  if (keepZero && v == 0) return;
  v += shift;
  for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}

// Moves the stream positions stored in the records from `from` on.
void movePositions(std::string& s, size_t from, uint32_t shift) {
  for (size_t at = from; s.size() - at >= 4;) {
    const uint16_t number = u16(s, at);
    // Clamping to the stream's size keeps `at` from passing it, so the unsigned subtraction in the
    // loop condition cannot wrap.
    const size_t data = at + 4, end = std::min(s.size(), data + u16(s, at + 2));
    if (number == kBoundSheet) {
      movePosition(s, data, end, shift);
    } else if (number == kIndex) {
      movePosition(s, data + 12, end, shift, true);
      for (size_t p = data + 16; p + 4 <= end; p += 4) movePosition(s, p, end, shift);
    } else if (number == kExtSst) {
      // Entries are 8 bytes long after a 2-byte head, and only the first 4 bytes of each are a
      // stream position.
      for (size_t p = data + 2; p + 8 <= end; p += 8) movePosition(s, p, end, shift);
    }
    at = end;
  }
}

}  // namespace

void encryptWorkbook(std::string& stream, std::string_view body, int version,
                     RecordCipher& cipher) {
  // Both checks come before the first change, so a refused stream is left as it was. The size test
  // also guards the read of the length field.
  if (stream.size() < 4 || stream.size() - 4 < u16(stream, 2))
    throwInvalidArg("a workbook stream to encrypt starts with a whole BOF record");
  if (body.size() > kMaxRecordData) throwInvalidArg("a FILEPASS record longer than 8224 bytes");
  const size_t insertAt = 4 + u16(stream, 2);
  const size_t recordSize = 4 + body.size();
  std::string record;
  record.reserve(recordSize);
  record.push_back(char(kFilePass & 0xFF));
  record.push_back(char(kFilePass >> 8));
  record.push_back(char(body.size() & 0xFF));
  record.push_back(char(body.size() >> 8));
  record += body;
  stream.insert(insertAt, record);
  // With a 200-byte body the shift is 204, so a stored position of 1000 becomes 1204.
  movePositions(stream, insertAt + recordSize, uint32_t(recordSize));
  transformRecords({reinterpret_cast<uint8_t*>(stream.data()), stream.size()},
                   insertAt + recordSize, version, cipher, true);
}

void encryptWithCryptoApi(std::string& stream, const Password& password) {
  std::array<uint8_t, 16> salt{};
  SecretBytes verifier(16);
  randomBytes(salt);
  randomBytes(verifier.span());
  const std::string body =
      cryptoApiFilePass(password, salt, std::span<const uint8_t, 16>(verifier.data(), 16));
  // The salt must be the one written into the body, or a reader would derive other keys.
  BlockRc4Cipher cipher(std::make_unique<CryptoApiKeys>(salt, kWrittenKeyBits, password));
  encryptWorkbook(stream, body, kBiff8, cipher);
}

}  // namespace kelda::biff::crypto
