/*
 * Walks a stream record by record, a 4-byte header and then its data, first to find the FILEPASS
 * record and then to hand encrypted data to a cipher in place. The end position findFilePass
 * reports is where transformRecords is meant to start. Headers are only read, so one walk serves
 * both encryption and decryption.
 */
#include "kelda/biff/crypto/encrypted_records.h"

#include <algorithm>

namespace kelda::biff::crypto {

namespace {

constexpr uint16_t kFilePass = 0x002F, kEof = 0x000A, kBoundSheet = 0x0085;
constexpr uint16_t kPlainRecords[] = {
    0x0009,    0x0209, 0x0409, 0x0809,  // BOF of BIFF2, BIFF3, BIFF4, BIFF5-BIFF8
    kFilePass,
    0x00E1,  // INTERFACEHDR
    0x0138,  // RRDHEAD
    0x0194,  // USREXCL
    0x0195,  // FILELOCK
    0x0196,  // RRDINFO
};
constexpr size_t kBoundSheetPlain = 4;              // lbPlyPos
constexpr int kFirstBoundSheetPositionVersion = 4;  // BIFF5

uint16_t u16(std::span<const uint8_t> s, size_t at) {
  return uint16_t(s[at] | s[at + 1] << 8);
}

bool plain(uint16_t number) {
  return std::find(std::begin(kPlainRecords), std::end(kPlainRecords), number) !=
         std::end(kPlainRecords);
}

}  // namespace

std::optional<FilePassRecord> findFilePass(std::span<const uint8_t> stream) {
  for (size_t at = 0; stream.size() - at >= 4;) {
    const uint16_t number = u16(stream, at);
    // Clamping to the bytes left keeps `at` within the stream, so the unsigned subtraction in the
    // loop condition cannot wrap.
    const size_t length = std::min<size_t>(u16(stream, at + 2), stream.size() - at - 4);
    if (number == kFilePass)
      return FilePassRecord{at, at + 4 + length, stream.subspan(at + 4, length)};
    if (number == kEof) break;
    at += 4 + length;
  }
  return std::nullopt;
}

size_t transformRecords(std::span<uint8_t> stream, size_t from, int version, RecordCipher& cipher,
                        bool encrypt) {
  size_t records = 0;
  // `from` is the caller's, so it is compared with the size before the subtraction.
  for (size_t at = from; at <= stream.size() && stream.size() - at >= 4; ++records) {
    const uint16_t number = u16(stream, at);
    const size_t length = u16(stream, at + 2);
    const size_t data = at + 4;
    const size_t available = std::min(length, stream.size() - data);
    at = data + available;
    if (plain(number)) continue;
    // Example: a BIFF8 BOUNDSHEET at 100 with length 20 has data at 104; the cipher gets 16 bytes
    // at offset 108, and still the full length 20.
    const size_t skip = number == kBoundSheet && version >= kFirstBoundSheetPositionVersion
                            ? std::min(kBoundSheetPlain, available)
                            : 0;
    const std::span<uint8_t> bytes = stream.subspan(data + skip, available - skip);
    if (bytes.empty()) continue;
    if (encrypt)
      cipher.encrypt(bytes, data + skip, length);
    else
      cipher.decrypt(bytes, data + skip, length);
  }
  return records;
}

}  // namespace kelda::biff::crypto
