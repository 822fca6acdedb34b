// FILEPASS bodies: the kinds found in files, and damaged or unknown ones, each refused with
// a sentence saying what was found.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "kelda/biff/crypto/file_pass.h"
#include "kelda/biff/crypto/rc4_cryptoapi.h"
#include "kelda/biff/crypto/rc4_standard.h"
#include "tests/crypto/hex.h"

namespace kelda::test {
namespace {

using namespace biff::crypto;

// Parses FILEPASS bodies with parseFilePass and checks the resulting fields, or the refusal. Good
// bodies are either spelled out in hex or made by the library's own writers, rc4FilePass and
// cryptoApiFilePass, so writer and parser are checked against each other. Most damaged bodies
// start as a valid CryptoAPI one with a single field patched or the end cut off. A refusal isn't
// an exception: it is a FilePass of kind Unsupported whose problem holds the sentence, and
// describe returns that same sentence. The bool argument selects the BIFF8 layout when true and
// BIFF5 when false.
constexpr std::array<uint8_t, 16> kSalt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// No test compares this value directly; it is checked through fits, which needs the right password
// and salt.
constexpr std::array<uint8_t, 16> kVerifier = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

std::vector<uint8_t> bytesOf(const std::string& s) {
  return {s.begin(), s.end()};
}

// Returns a fresh body on each call, so callers can patch it freely. The password must stay the
// one given to CryptoApiKeys below, or fits would fail.
std::vector<uint8_t> cryptoApiBody() {
  return bytesOf(cryptoApiFilePass(Password(u"pw"), kSalt, kVerifier));
}

// Overwrites four bytes in place, lowest byte first, and never grows the vector, so at + 4 must
// not exceed its size. For example, put32(b, 10, 31) stores 1F 00 00 00 at offsets 10 to 13.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST(FilePass, KindsFoundInFiles) {
  // A BIFF8 body opens with a 2-byte encryption type, 0 for XOR. The key and verifier follow, low
  // byte first, so 4A 51 reads as 0x514A.
  FilePass x8 = parseFilePass(hex("00 00 4A 51 1A CC"), true);
  EXPECT_EQ(x8.kind, EncryptionKind::Xor);
  EXPECT_EQ(x8.xorKey, 0x514A);
  EXPECT_EQ(x8.xorVerifier, 0xCC1A);
  // A BIFF5 body has no type field: the key starts at byte 0.
  FilePass x5 = parseFilePass(hex("7A 14 AF 83"), false);
  EXPECT_EQ(x5.kind, EncryptionKind::Xor);
  EXPECT_EQ(x5.xorKey, 0x147A);
  EXPECT_EQ(x5.xorVerifier, 0x83AF);
  EXPECT_EQ(describe(x5), "XOR obfuscation, 16-bit key");

  FilePass rc4 = parseFilePass(bytesOf(rc4FilePass(Password(u"pw"), kSalt, kVerifier)), true);
  EXPECT_EQ(rc4.kind, EncryptionKind::Rc4);
  EXPECT_EQ(rc4.salt, kSalt);
  EXPECT_TRUE(Rc4StandardKeys(rc4.salt, Password(u"pw")).fits(rc4));
  EXPECT_EQ(describe(rc4), "RC4, 40-bit key");

  // What we write: version 4.2, 128-bit keys, Enhanced provider, 200 bytes as Excel's.
  std::vector<uint8_t> body = cryptoApiBody();
  // 200 is 14 bytes up to the header, 126 of header and 60 of verifier data (4 + 16 + 16 + 4 +
  // 20). The header is 32 fixed bytes plus the 46-character provider name and its terminator in
  // UTF-16, 94 bytes.
  EXPECT_EQ(body.size(), 200u);
  FilePass api = parseFilePass(body, true);
  ASSERT_EQ(api.kind, EncryptionKind::Rc4CryptoApi) << api.problem;
  EXPECT_EQ(api.versionMajor, 4);
  EXPECT_EQ(api.versionMinor, 2);
  // 0x04 is the CryptoAPI flag and 0x08 is set beside it; the refusal cases below show that 0x08
  // alone isn't enough.
  EXPECT_EQ(api.flags, 0x0Cu);
  EXPECT_EQ(api.keyBits, 128u);
  EXPECT_EQ(api.provider, u"Microsoft Enhanced Cryptographic Provider v1.0");
  EXPECT_EQ(api.salt, kSalt);
  EXPECT_TRUE(CryptoApiKeys(api.salt, 128, Password(u"pw")).fits(api));
  EXPECT_EQ(describe(api), "RC4 CryptoAPI, 128-bit key");
  // Key size 0 means 40 bits; algorithm ids 0 mean RC4 and SHA-1.
  put32(body, 14 + 16, 0);
  // Offsets count from the header's start at 14: +8 is the cipher algorithm, +12 the hash
  // algorithm and +16 the key size in bits.
  put32(body, 14 + 8, 0);
  put32(body, 14 + 12, 0);
  EXPECT_EQ(parseFilePass(body, true).keyBits, 40u);
  // Bytes after what the kind needs are ignored.
  body.push_back(0xAA);
  EXPECT_EQ(parseFilePass(body, true).kind, EncryptionKind::Rc4CryptoApi);
}

TEST(FilePass, DamagedAndUnknownKindsAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
    bool biff8;
    const char* problem;  // the start of the sentence
  };
  // Each case patches its own copy of the valid body, so no change leaks into the next case.
  auto api = [](const std::function<void(std::vector<uint8_t>&)>& change) {
    std::vector<uint8_t> b = cryptoApiBody();
    change(b);
    return b;
  };
  // The verifier data starts at 140, right after the 126-byte header. Both are constants passed by
  // value, which is why some lambdas below can use them without capturing.
  const size_t header = 14, verifier = 14 + 126;
  // Several cases sit just outside a limit: 199 bytes of 200, or 105 where 106 (14 + 32 + 60) is
  // the least. Key sizes fail for different reasons: 36 is too short, 44 isn't a whole number of
  // bytes and 136 is too long. Sizes of 2^32-1 catch wrapping sums, since 14 + 0xFFFFFFFF is 13 in
  // 32 bits.
  const Case cases[] = {
      {"BIFF5, 3 bytes", hex("7A 14 AF"), false, "a damaged FILEPASS: 3 bytes, but XOR"},
      {"BIFF8, empty", {}, true, "a damaged FILEPASS: 0 bytes, but its encryption type needs 2"},
      {"BIFF8 XOR, 5 bytes", hex("00 00 4A 51 1A"), true, "a damaged FILEPASS: 5 bytes, but XOR"},
      {"type 2", hex("02 00 01 00 01 00"), true, "encryption type 0x0002"},
      {"type 0xFFFF", hex("FF FF"), true, "encryption type 0xFFFF"},
      {"RC4 without a version", hex("01 00 01 00"), true, "a damaged FILEPASS: 4 bytes"},
      {"RC4 1.1, 53 bytes", api([](auto& b) {
         // Type 1, version 1.1, then zeros up to one byte short of 6 + 16 + 16 + 16 = 54.
         b = hex("01 00 01 00 01 00");
         b.resize(53);
       }),
       true, "a damaged FILEPASS: 53 bytes, but RC4 encryption needs 54"},
      {"version 1.2", hex("01 00 01 00 02 00"), true, "encryption version 1.2"},
      {"version 5.2", hex("01 00 05 00 02 00"), true, "encryption version 5.2"},
      {"version 4.4", hex("01 00 04 00 04 00"), true, "agile encryption"},
      {"version 3.3", hex("01 00 03 00 03 00"), true, "extensible encryption (version 3.3)"},
      {"CryptoAPI cut short", api([](auto& b) { b.resize(199); }), true,
       "a damaged FILEPASS: its encryption header of 126 bytes and verifier need 200 bytes, it has "
       "199"},
      {"CryptoAPI, 105 bytes", api([](auto& b) { b.resize(105); }), true,
       "a damaged FILEPASS: 105 bytes, but RC4 CryptoAPI encryption needs 106"},
      {"header of 31 bytes", api([](auto& b) { put32(b, 10, 31); }), true,
       "a damaged FILEPASS: an encryption header of 31 bytes"},
      {"header of 2^32-1 bytes", api([](auto& b) { put32(b, 10, 0xFFFFFFFF); }), true,
       "a damaged FILEPASS: its encryption header of 4294967295 bytes"},
      {"AES flag", api([](auto& b) { put32(b, header, 0x24); }), true, "AES encryption"},
      {"AES algorithm", api([](auto& b) { put32(b, header + 8, 0x660F); }), true, "AES encryption"},
      {"external flag", api([](auto& b) { put32(b, header, 0x14); }), true,
       "extensible encryption"},
      {"no CryptoAPI flag", api([](auto& b) { put32(b, header, 0x08); }), true,
       "a damaged FILEPASS: RC4 CryptoAPI without its CryptoAPI flag"},
      {"RC2", api([](auto& b) { put32(b, header + 8, 0x6602); }), true,
       "RC4 CryptoAPI with cipher algorithm 0x00006602"},
      {"MD5 hash", api([](auto& b) { put32(b, header + 12, 0x8003); }), true,
       "RC4 CryptoAPI with hash algorithm 0x00008003"},
      {"36-bit key", api([](auto& b) { put32(b, header + 16, 36); }), true,
       "RC4 CryptoAPI with a key of 36 bits"},
      {"44-bit key", api([](auto& b) { put32(b, header + 16, 44); }), true,
       "RC4 CryptoAPI with a key of 44 bits"},
      {"136-bit key", api([](auto& b) { put32(b, header + 16, 136); }), true,
       "RC4 CryptoAPI with a key of 136 bits"},
      {"salt of 15 bytes", api([&](auto& b) { put32(b, verifier, 15); }), true,
       "a damaged FILEPASS: a salt of 15 bytes"},
      {"salt of 2^32-1 bytes", api([&](auto& b) { put32(b, verifier, 0xFFFFFFFF); }), true,
       "a damaged FILEPASS: a salt of 4294967295 bytes"},
      {"verifier hash of 16 bytes", api([&](auto& b) { put32(b, verifier + 36, 16); }), true,
       "a damaged FILEPASS: a verifier hash of 16 bytes"},
  };
  for (const auto& c : cases) {
    FilePass fp = parseFilePass(c.body, c.biff8);
    EXPECT_EQ(fp.kind, EncryptionKind::Unsupported) << c.what;
    // rfind from position 0 can match only at the start, so this is a prefix test and the rest of
    // the sentence may change freely.
    EXPECT_EQ(fp.problem.rfind(c.problem, 0), 0u) << c.what << ": " << fp.problem;
    EXPECT_EQ(describe(fp), fp.problem) << c.what;
  }
}

}  // namespace
}  // namespace kelda::test
