// Key derivation and password checks of the three kinds against computed vectors of
// corpus files, and libcrypto's RC4 against published RC4 test vectors.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>

#include "kelda/biff/crypto/libcrypto.h"
#include "kelda/biff/crypto/rc4_cryptoapi.h"
#include "kelda/biff/crypto/rc4_standard.h"
#include "kelda/biff/crypto/xor_obfuscation.h"
#include "kelda/platform/failure.h"
#include "tests/crypto/hex.h"

namespace kelda::test {
namespace {

using namespace biff::crypto;

template <size_t N>
std::array<uint8_t, N> fixed(std::string_view text) {
  std::array<uint8_t, N> a{};
  auto v = hex(text);
  EXPECT_EQ(v.size(), N) << text;
  std::memcpy(a.data(), v.data(), std::min(N, v.size()));
  return a;
}

// RFC 6229: the first key-stream bytes for a key; a 5-byte key padded with zeros to 16 bytes
// gives another stream (checked with OpenSSL).
TEST(Rc4, KeyStreamsOfPublishedKeys) {
  struct Case {
    const char* key;
    const char* stream;
  } cases[] = {
      {"01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10", "9a c7 cc 9a 60 9d 1e f7"},
      {"01 02 03 04 05", "b2 39 63 05 f0 3d c0 27"},
      {"01 02 03 04 05 00 00 00 00 00 00 00 00 00 00 00", "ee 54 41 e6"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> key = hex(c.key), expected = hex(c.stream);
    std::vector<uint8_t> stream(expected.size(), 0);
    Rc4 rc4(key);
    rc4.apply(stream.data(), stream.size());
    EXPECT_EQ(hexOf(stream), hexOf(expected)) << c.key;
    // Re-keying starts the same stream again.
    std::vector<uint8_t> again(expected.size(), 0);
    rc4.rekey(key);
    rc4.apply(again.data(), again.size());
    EXPECT_EQ(again, expected) << c.key;
  }
}

TEST(XorObfuscation, KeysAndVerifiersOfPasswords) {
  struct Case {
    std::u16string_view password;
    uint16_t key, verifier;
  } cases[] = {
      {u"abc", 0x514A, 0xCC1A}, {u"password", 0x147A, 0x83AF}, {u"VelvetSweatshop", 0xB359, 0x9A0A},
      {u"xxx", 0xC35A, 0xCC98}, {u"tika", 0xA2E9, 0},          {u"QwErTyUiOp", 0x4442, 0},
      {u"11", 0x0DD9, 0},       {u"freedom", 0x1385, 0},       {u"", 0, 0},
  };
  for (const auto& c : cases) {
    const Password pw(c.password);
    EXPECT_EQ(xorKey(pw), c.key) << std::string(c.password.begin(), c.password.end());
    if (c.verifier) {
      EXPECT_EQ(xorVerifier(pw), c.verifier);
    }
  }
  // Only the first 15 bytes count; a unit whose low byte is 0 gives its high byte.
  EXPECT_EQ(xorKey(Password(u"VelvetSweatshopXYZ")), 0xB359);
  EXPECT_EQ(xorKey(Password(u"\u6100bc")), 0x514A);
}

// A zero plain byte encrypts to the array entry itself: 16 zeros at an offset whose index
// starts at 0 show the whole array.
TEST(XorObfuscation, ArraysOfPasswords) {
  struct Case {
    std::u16string_view password;
    const char* array;
  } cases[] = {
      {u"abc", "95 99 94 75 DA 57 78 57 DA 74 65 A8 7A 2F 25 77"},
      {u"password", "05 BA 84 B3 86 BD 04 38 E0 F5 C2 57 C2 F5 E1 4A"},
      {u"VelvetSweatshop", "87 6B 9A E2 1E E3 05 62 1E 69 96 60 98 6E 94 04"},
  };
  for (const auto& c : cases) {
    XorCipher cipher{Password(c.password)};
    std::array<uint8_t, 16> zeros{};
    cipher.encrypt(zeros, 32, 16);
    EXPECT_EQ(hexOf(zeros), c.array);
    cipher.decrypt(zeros, 32, 16);
    EXPECT_EQ(zeros, (std::array<uint8_t, 16>{}));
  }
}

// poi__xor-encryption-abc.xls: CODEPAGE's data at offset 34, 2 bytes long.
TEST(XorObfuscation, DecryptsARecordByItsEndOffset) {
  XorCipher cipher{Password(u"abc")};
  std::vector<uint8_t> data = hex("CC D7");
  cipher.decrypt(data, 34, 2);
  EXPECT_EQ(hexOf(data), "B0 04");
  // The BACKUP record at 64: zeros stored as entries 6 and 7.
  std::vector<uint8_t> backup = hex("78 57");
  cipher.decrypt(backup, 68, 2);
  EXPECT_EQ(hexOf(backup), "00 00");
}

struct Rc4Vector {
  const char* file;
  std::u16string_view password;
  const char* salt;
  const char* encryptedVerifier;
  const char* encryptedHash;
  const char* key0;
};

FilePass rc4FilePassOf(const Rc4Vector& v, EncryptionKind kind, uint32_t keyBits) {
  FilePass fp;
  fp.kind = kind;
  fp.keyBits = keyBits;
  fp.salt = fixed<16>(v.salt);
  fp.encryptedVerifier = fixed<16>(v.encryptedVerifier);
  auto h = hex(v.encryptedHash);
  std::memcpy(fp.encryptedVerifierHash.data(), h.data(), std::min<size_t>(h.size(), 20));
  return fp;
}

TEST(Rc4Standard, KeysAndVerifiersOfCorpusFiles) {
  const Rc4Vector cases[] = {
      {"poi__password.xls", u"password", "68 A7 5D AB 8D FF 01 C4 FA 37 63 68 E6 5E FC 5F",
       "DA A7 A3 6E 24 21 FB A3 6A B4 EC 92 FA 2A A0 9A",
       "F7 89 69 35 E1 C3 AD B7 16 28 ED B7 54 3C 09 FA",
       "01 0D 00 29 6B AC B9 18 81 39 83 1C 71 E8 DF 5A"},
      {"parseexcel__pers-encrypted-def-pass-QwErTyUiOp.xls", u"QwErTyUiOp",
       "E3 65 C4 B0 4F CE DF 83 52 CC DE CD 1D F2 01 A9",
       "8D C8 FA 5A 63 9D 7B CB 22 EB 3D 75 27 BB 55 F3",
       "9A 08 FD CB E7 ED 03 E9 18 BD BB DE 5E F1 1B 3A",
       "E5 19 5D 9E 83 5C F8 5F 97 50 C8 AC 76 DF 11 C2"},
      {"tika__testEXCEL_protected_passtika.xls", u"tika",
       "A0 FC 88 B8 40 38 CD 19 36 2F 3B 26 DB 9A 1D 0E",
       "8B 4C 52 A5 3E 79 22 AA 35 C0 22 F2 16 9F 83 41",
       "6B 3D 41 DA 12 04 FA 6C DE CA 11 2D 3F 7E 3E F3",
       "B0 D4 A1 2B FF EB 1D 9B 2A 23 DC EA 2A AC 03 F3"},
      {"edr__protectedsheet-xxx.xls", u"VelvetSweatshop",
       "1A F9 6F 88 40 1C 38 8F D3 C4 43 11 25 30 07 5A",
       "F3 CF 28 C4 5F 17 B1 BD 4C C0 68 95 7B 19 2E D7",
       "EA A0 89 D4 B4 04 A1 01 83 46 7B 79 E1 19 6D 88",
       "4A C1 AD 0C 37 F7 8F 38 77 34 D4 79 22 0A 39 A5"},
  };
  for (const auto& c : cases) {
    const FilePass fp = rc4FilePassOf(c, EncryptionKind::Rc4, 40);
    const Rc4StandardKeys keys(fp.salt, Password(c.password));
    std::array<uint8_t, 16> k0{};
    keys.keyOf(0, k0.data());
    EXPECT_EQ(hexOf(k0), c.key0) << c.file;
    EXPECT_TRUE(keys.fits(fp)) << c.file;
    EXPECT_FALSE(Rc4StandardKeys(fp.salt, Password(u"wrong")).fits(fp)) << c.file;
  }
  const FilePass fp = rc4FilePassOf(cases[0], EncryptionKind::Rc4, 40);
  std::array<uint8_t, 16> k1{};
  Rc4StandardKeys(fp.salt, Password(u"password")).keyOf(1, k1.data());
  EXPECT_EQ(hexOf(k1), "A9 3B 97 9D 46 07 95 CF A6 8A 8B BD A5 84 33 59");
}

TEST(Rc4CryptoApi, KeysAndVerifiersOfCorpusFiles) {
  struct Case {
    Rc4Vector v;
    uint32_t keyBits;
  } cases[] = {
      {{"parseexcel__pers-encrypted-RC4-pass-11.xls", u"11",
        "DF F4 C1 66 E1 F8 01 93 37 9E B6 95 27 BE 48 AB",
        "24 60 5B C3 30 38 0D 43 9D D8 40 6D 9C B0 90 4F",
        "59 22 9D BE C5 EA 41 D1 8D 8D D3 82 04 88 FE B6 74 CB F1 C5",
        "1F EF 92 19 C0 00 00 00 00 00 00 00 00 00 00 00"},
       40},
      {{"edr__Test_git_issue_477_crypto_keylength40.xls", u"password",
        "3C 16 7E DF AF 24 E4 B0 7E 8D A6 76 EF E2 5B 83",
        "90 88 1E B1 DE 09 8F D6 72 3F 65 1A 74 3F 49 44",
        "95 9F F9 20 38 BC A7 68 B4 54 FD 76 36 C2 82 C6 64 78 FF 40",
        "E2 2B 7D C3 95 00 00 00 00 00 00 00 00 00 00 00"},
       40},
      {{"edr__Test_git_issue_242_std_rc4_pwd_password.xls", u"password",
        "1B 7D 5C FD E4 36 D3 A9 37 F9 98 58 6E 9C C6 8C",
        "E5 05 23 C3 40 72 C4 6F 4C 72 92 FB ED 45 90 97",
        "0A CC 94 DC 03 49 F4 CF AF 1B 2B BE 17 9C 62 1A 0D 4A 48 81",
        "B9 A9 42 B3 8F F9 29 49 79 AC 02 5E 75 5D 85 BA"},
       128},
      {{"poi__35897-type4.xls", u"freedom", "E2 F5 F9 02 14 A2 3A 31 C4 90 91 6E 20 15 DA 52",
        "93 75 16 47 1A 45 B2 B7 2C E1 FB 1B EF 45 63 76",
        "32 70 32 FF B1 4D E9 06 5A 73 32 AF F7 46 FE F3 0D D5 95 43",
        "A1 E8 05 AA 31 64 55 24 6C 98 C5 EF 45 3D AD 8F"},
       128},
  };
  for (const auto& c : cases) {
    const FilePass fp = rc4FilePassOf(c.v, EncryptionKind::Rc4CryptoApi, c.keyBits);
    const CryptoApiKeys keys(fp.salt, c.keyBits, Password(c.v.password));
    EXPECT_EQ(keys.keyLength(), 16u);
    std::array<uint8_t, 16> k0{};
    keys.keyOf(0, k0.data());
    EXPECT_EQ(hexOf(k0), c.v.key0) << c.v.file;
    EXPECT_TRUE(keys.fits(fp)) << c.v.file;
    EXPECT_FALSE(CryptoApiKeys(fp.salt, c.keyBits, Password(u"wrong")).fits(fp)) << c.v.file;
  }
  std::array<uint8_t, 16> k1{};
  CryptoApiKeys(fixed<16>(cases[2].v.salt), 128, Password(u"password")).keyOf(1, k1.data());
  EXPECT_EQ(hexOf(k1), "0F 49 A0 D2 4D 43 2E 9E 25 8B 36 5C 18 80 25 54");
  // Key sizes between 40 and 128 bits take that many bytes of the hash, unpadded.
  EXPECT_EQ(CryptoApiKeys(fixed<16>(cases[2].v.salt), 56, Password(u"x")).keyLength(), 7u);
  EXPECT_THROW(CryptoApiKeys(fixed<16>(cases[2].v.salt), 36, Password(u"x")), kelda::Error);
}

// What we write checks with the same password, and not with another.
TEST(Rc4Blocks, VerifiersWeEncryptCheck) {
  const auto salt = fixed<16>("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");
  const auto verifier = fixed<16>("0F 1E 2D 3C 4B 5A 69 78 87 96 A5 B4 C3 D2 E1 F0");
  const CryptoApiKeys keys(salt, 128, Password(u"secret"));
  std::array<uint8_t, 16> encryptedVerifier{};
  std::array<uint8_t, 20> encryptedHash{};
  encryptVerifier(keys, Digest::Sha1, verifier, encryptedVerifier, encryptedHash);
  EXPECT_TRUE(verifierMatches(keys, Digest::Sha1, encryptedVerifier, encryptedHash));
  EXPECT_FALSE(verifierMatches(CryptoApiKeys(salt, 128, Password(u"Secret")), Digest::Sha1,
                               encryptedVerifier, encryptedHash));
  // A hash of the wrong size never matches.
  EXPECT_FALSE(
      verifierMatches(keys, Digest::Sha1, encryptedVerifier, std::span(encryptedHash).first(16)));
}

// A cipher keyed per 1024-byte block: bytes across a block boundary use both blocks' key
// streams, and each block's stream is made once when offsets grow.
TEST(Rc4Blocks, RekeysAtEveryBlock) {
  const auto salt = fixed<16>("1B 7D 5C FD E4 36 D3 A9 37 F9 98 58 6E 9C C6 8C");
  auto cipherOf = [&] {
    return BlockRc4Cipher(std::make_unique<CryptoApiKeys>(salt, 128, Password(u"password")));
  };
  std::vector<uint8_t> whole(3000, 0);
  BlockRc4Cipher all = cipherOf();
  all.encrypt(whole, 0, whole.size());
  EXPECT_EQ(all.blocksKeyed(), 3u);
  // The key stream of block 1 from its start is RC4 keyed with K1.
  std::array<uint8_t, 16> k1{};
  CryptoApiKeys(salt, 128, Password(u"password")).keyOf(1, k1.data());
  std::vector<uint8_t> stream1(8, 0);
  Rc4(k1).apply(stream1.data(), stream1.size());
  EXPECT_EQ(std::vector<uint8_t>(whole.begin() + 1024, whole.begin() + 1032), stream1);
  // Pieces at their offsets give the same bytes as the whole.
  std::vector<uint8_t> pieces(3000, 0);
  BlockRc4Cipher parts = cipherOf();
  const size_t cuts[] = {0, 7, 1000, 1030, 2047, 2048, 3000};
  for (size_t i = 0; i + 1 < std::size(cuts); ++i)
    parts.encrypt(std::span(pieces).subspan(cuts[i], cuts[i + 1] - cuts[i]), cuts[i], 0);
  EXPECT_EQ(pieces, whole);
}

// Keys of 48 to 120 bits are that many bytes of RC4 key (not padded): each size gives its own
// key stream, and decrypting what was encrypted gives the plain bytes back.
TEST(Rc4Blocks, EveryKeySizeRoundTrips) {
  const auto salt = fixed<16>("1B 7D 5C FD E4 36 D3 A9 37 F9 98 58 6E 9C C6 8C");
  const std::vector<uint8_t> plain(2100, 0x5A);
  std::set<std::vector<uint8_t>> streams;
  for (uint32_t bits = 40; bits <= 128; bits += 8) {
    std::vector<uint8_t> bytes = plain;
    BlockRc4Cipher(std::make_unique<CryptoApiKeys>(salt, bits, Password(u"pw")))
        .encrypt(bytes, 0, bytes.size());
    streams.insert(bytes);
    BlockRc4Cipher(std::make_unique<CryptoApiKeys>(salt, bits, Password(u"pw")))
        .decrypt(bytes, 0, bytes.size());
    EXPECT_EQ(bytes, plain) << bits;
  }
  EXPECT_EQ(streams.size(), 12u);
}

}  // namespace
}  // namespace kelda::test
