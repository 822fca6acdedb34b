/*
 * Turns a FILEPASS body into a FilePass, or into an Unsupported one whose problem text says what
 * was found. parseFilePass chooses the layout from the stream's generation, the encryption type
 * and the version, then hands over to the parser for that layout. Sizes are checked before fields
 * are read, because the small read and copy helpers check nothing themselves. describe puts the
 * result into words for a message.
 */
#include "kelda/biff/crypto/file_pass.h"

#include <algorithm>
#include <cstring>

namespace kelda::biff::crypto {

namespace {

constexpr uint16_t kTypeXor = 0x0000, kTypeRc4 = 0x0001;
constexpr size_t kXorBody8 = 6, kXorBody = 4, kRc4Body = 54;
// CryptoAPI: the bytes before the encryption header, the header's fixed fields, the verifier.
constexpr size_t kCryptoApiLead = 14, kHeaderFixed = 32, kVerifierSize = 60;
constexpr uint32_t kFlagCryptoApi = 0x04, kFlagExternal = 0x10, kFlagAes = 0x20;
constexpr uint32_t kAlgorithmRc4 = 0x6801, kAlgorithmAes128 = 0x660E, kAlgorithmAes256 = 0x6610;
constexpr uint32_t kHashSha1 = 0x8004;
constexpr uint32_t kSaltSize = 16, kSha1Size = 20;

// Little-endian; the caller must have made sure that at + 1 lies inside b.
uint16_t u16(std::span<const uint8_t> b, size_t at) {
  return uint16_t(b[at] | b[at + 1] << 8);
}
uint32_t u32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(u16(b, at)) | uint32_t(u16(b, at + 2)) << 16;
}

// Fills the digits from the right: i = 0 is the lowest nibble and goes to index digits + 1, the
// last place after "0x". Example: hex(0x660E, 8) gives "0x0000660E".
std::string hex(uint32_t v, int digits) {
  static const char d[] = "0123456789ABCDEF";
  std::string s = "0x" + std::string(size_t(digits), '0');
  for (int i = 0; i < digits; ++i) s[size_t(digits + 1 - i)] = d[(v >> (4 * i)) & 0xF];
  return s;
}

FilePass unsupported(std::string problem) {
  FilePass fp;
  fp.kind = EncryptionKind::Unsupported;
  fp.problem = std::move(problem);
  return fp;
}

FilePass tooShort(size_t size, size_t needed, const char* what) {
  return unsupported("a damaged FILEPASS: " + std::to_string(size) + " bytes, but " + what +
                     " needs " + std::to_string(needed));
}

// With n below N the rest of the array keeps its old content, which is zero in a fresh FilePass.
// The caller answers for n <= N and for at + n lying inside b.
template <size_t N>
void copy(std::array<uint8_t, N>& to, std::span<const uint8_t> b, size_t at, size_t n = N) {
  std::memcpy(to.data(), b.data() + at, n);
}

// `at` skips what precedes the key: 0 before BIFF8, 2 in BIFF8, where the encryption type comes
// first.
FilePass parseXor(std::span<const uint8_t> b, size_t at) {
  FilePass fp;
  fp.kind = EncryptionKind::Xor;
  fp.xorKey = u16(b, at);
  fp.xorVerifier = u16(b, at + 2);
  return fp;
}

FilePass parseRc4(std::span<const uint8_t> b) {
  if (b.size() < kRc4Body) return tooShort(b.size(), kRc4Body, "RC4 encryption");
  FilePass fp;
  fp.kind = EncryptionKind::Rc4;
  fp.versionMajor = 1;
  fp.versionMinor = 1;
  fp.keyBits = 40;
  // The type and version take 6 bytes and the three fields 16 each, so they start at 6, 22 and 38
  // and end at 54, the size checked above.
  copy(fp.salt, b, 6);
  copy(fp.encryptedVerifier, b, 22);
  copy(fp.encryptedVerifierHash, b, 38, 16);
  return fp;
}

FilePass parseCryptoApi(std::span<const uint8_t> b, uint16_t major, uint16_t minor) {
  // The smallest possible body is 14 + 32 + 60 = 106 bytes. Passing this test also makes the
  // header size at offset 10 readable.
  if (b.size() < kCryptoApiLead + kHeaderFixed + kVerifierSize)
    return tooShort(b.size(), kCryptoApiLead + kHeaderFixed + kVerifierSize,
                    "RC4 CryptoAPI encryption");
  const uint32_t headerSize = u32(b, 10);
  if (headerSize < kHeaderFixed)
    return unsupported("a damaged FILEPASS: an encryption header of " + std::to_string(headerSize) +
                       " bytes (at least 32)");
  // Added up in 64 bits: a header size near 2^32 could wrap a 32-bit sum to a small number and
  // pass the next test.
  const uint64_t needed = uint64_t(kCryptoApiLead) + headerSize + kVerifierSize;
  if (needed > b.size())
    return unsupported("a damaged FILEPASS: its encryption header of " +
                       std::to_string(headerSize) + " bytes and verifier need " +
                       std::to_string(needed) + " bytes, it has " + std::to_string(b.size()));
  const std::span<const uint8_t> header = b.subspan(kCryptoApiLead, headerSize);
  FilePass fp;
  fp.kind = EncryptionKind::Rc4CryptoApi;
  fp.versionMajor = major;
  fp.versionMinor = minor;
  fp.flags = u32(header, 0);
  const uint32_t algorithm = u32(header, 8), hash = u32(header, 12);
  // A key size of 0 stands for 40 bits.
  fp.keyBits = u32(header, 16) == 0 ? 40 : u32(header, 16);
  // The provider name fills the header after its fixed fields. It ends at a zero unit or at the
  // header's end, and an odd last byte is ignored.
  for (size_t at = kHeaderFixed; at + 1 < header.size(); at += 2) {
    const char16_t unit = char16_t(u16(header, at));
    if (unit == 0) break;
    fp.provider.push_back(unit);
  }
  // The order of these tests decides which problem is reported: a header with the AES flag is
  // called AES even when its CryptoAPI flag is missing too.
  if ((fp.flags & kFlagAes) || (algorithm >= kAlgorithmAes128 && algorithm <= kAlgorithmAes256))
    return unsupported("AES encryption (not used by .xls files)");
  if (fp.flags & kFlagExternal) return unsupported("extensible encryption (a custom provider)");
  if (!(fp.flags & kFlagCryptoApi))
    return unsupported("a damaged FILEPASS: RC4 CryptoAPI without its CryptoAPI flag");
  // An algorithm of 0 is accepted like RC4's own number, and likewise a hash of 0 below like
  // SHA-1's.
  if (algorithm != 0 && algorithm != kAlgorithmRc4)
    return unsupported("RC4 CryptoAPI with cipher algorithm " + hex(algorithm, 8));
  if (hash != 0 && hash != kHashSha1)
    return unsupported("RC4 CryptoAPI with hash algorithm " + hex(hash, 8));
  if (fp.keyBits < 40 || fp.keyBits > 128 || fp.keyBits % 8 != 0)
    return unsupported("RC4 CryptoAPI with a key of " + std::to_string(fp.keyBits) +
                       " bits (40 to 128, in whole bytes)");
  // The verifier follows the header's actual size, not its minimum. Inside it the salt size is at
  // 0, the salt at 4, the encrypted verifier at 20, the hash size at 36 and the hash at 40, ending
  // at 60.
  const std::span<const uint8_t> verifier = b.subspan(kCryptoApiLead + headerSize, kVerifierSize);
  if (u32(verifier, 0) != kSaltSize)
    return unsupported("a damaged FILEPASS: a salt of " + std::to_string(u32(verifier, 0)) +
                       " bytes (RC4 CryptoAPI uses 16)");
  if (u32(verifier, 36) != kSha1Size)
    return unsupported("a damaged FILEPASS: a verifier hash of " +
                       std::to_string(u32(verifier, 36)) + " bytes (SHA-1 has 20)");
  copy(fp.salt, verifier, 4);
  copy(fp.encryptedVerifier, verifier, 20);
  copy(fp.encryptedVerifierHash, verifier, 40);
  return fp;
}

}  // namespace

FilePass parseFilePass(std::span<const uint8_t> b, bool biff8) {
  // Before BIFF8 the body has no type field, so it is read as an XOR key and verifier straight
  // away.
  if (!biff8)
    return b.size() < kXorBody ? tooShort(b.size(), kXorBody, "XOR obfuscation") : parseXor(b, 0);
  if (b.size() < 2) return tooShort(b.size(), 2, "its encryption type");
  const uint16_t type = u16(b, 0);
  if (type == kTypeXor)
    return b.size() < kXorBody8 ? tooShort(b.size(), kXorBody8, "XOR obfuscation") : parseXor(b, 2);
  if (type != kTypeRc4) return unsupported("encryption type " + hex(type, 4));
  // The version fields end at byte 6; the first length test covered only the type.
  if (b.size() < 6) return tooShort(b.size(), 6, "its encryption version");
  const uint16_t major = u16(b, 2), minor = u16(b, 4);
  if (major == 1 && minor == 1) return parseRc4(b);
  if (major >= 2 && major <= 4 && minor == 2) return parseCryptoApi(b, major, minor);
  if (major == 4 && minor == 4)
    return unsupported("agile encryption (version 4.4, for OOXML files)");
  if ((major == 3 || major == 4) && minor == 3)
    return unsupported("extensible encryption (version " + std::to_string(major) + ".3)");
  return unsupported("encryption version " + std::to_string(major) + "." + std::to_string(minor));
}

std::string describe(const FilePass& fp) {
  switch (fp.kind) {
    case EncryptionKind::None:
      return "not encrypted";
    case EncryptionKind::Xor:
      return "XOR obfuscation, 16-bit key";
    case EncryptionKind::Rc4:
      return "RC4, 40-bit key";
    case EncryptionKind::Rc4CryptoApi:
      return "RC4 CryptoAPI, " + std::to_string(fp.keyBits) + "-bit key";
    // Leaves the switch for the return below, which gives the text stored when parsing failed.
    case EncryptionKind::Unsupported:
      break;
  }
  return fp.problem;
}

}  // namespace kelda::biff::crypto
