// Whole workbook streams: which bytes are encrypted, where the FILEPASS that counts is,
// encrypting and decrypting with each kind, the outcomes of each password, and the stream
// positions that move when FILEPASS goes in.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "kelda/biff/crypto/encrypted_records.h"
#include "kelda/biff/crypto/rc4_cryptoapi.h"
#include "kelda/biff/crypto/rc4_standard.h"
#include "kelda/biff/crypto/workbook_decryption.h"
#include "kelda/biff/crypto/workbook_encryption.h"
#include "kelda/biff/crypto/xor_obfuscation.h"
#include "kelda/platform/failure.h"
#include "tests/reader/biff_bytes.h"

namespace kelda::test {
namespace {

using namespace biff::crypto;

// Synthetic workbook streams are assembled from byte helpers and sent through the record walk, the
// FILEPASS search, encryption and decryption. Recorder and PassThrough stand in for a real cipher
// where a test cares about ranges or layout rather than scrambled bytes. For real ciphers, kinds()
// pairs a FILEPASS builder with a cipher maker, and encrypted() feeds both the same password. The
// pair must also agree on the salt, because decryptWorkbook gets only the stream, a version and a
// password. The fixed salt and verifier make these streams repeatable; one test uses random ones
// instead.
constexpr std::array<uint8_t, 16> kSalt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr std::array<uint8_t, 16> kVerifier = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

// The span refers to the string's own buffer, so the string must outlive it and must not be
// resized while it is in use.
std::span<uint8_t> writable(std::string& s) {
  return {reinterpret_cast<uint8_t*>(s.data()), s.size()};
}
std::span<const uint8_t> view(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Remembers what it was given instead of changing it.
struct Recorder final : RecordCipher {
  // size is the number of bytes handed over and recordLength the length the record's header
  // claims. They differ when part of the data stays plain (9 of 13) or the stream ends early (3 of
  // 9).
  struct Range {
    uint64_t offset;
    size_t size, recordLength;
    bool operator==(const Range&) const = default;
  };
  std::vector<Range> ranges;
  void decrypt(std::span<uint8_t> b, uint64_t offset, size_t length) override {
    ranges.push_back({offset, b.size(), length});
  }
  // Both directions log through decrypt, so the recorded ranges do not depend on which one the
  // record walk calls.
  void encrypt(std::span<uint8_t> b, uint64_t offset, size_t length) override {
    decrypt(b, offset, length);
  }
};

// Changes nothing.
struct PassThrough final : RecordCipher {
  void decrypt(std::span<uint8_t>, uint64_t, size_t) override {}
  void encrypt(std::span<uint8_t>, uint64_t, size_t) override {}
};

TEST(EncryptedRecords, HeadersAndPlainRecordsAreLeftOut) {
  using R = Recorder::Range;
  // Offsets: BOF 0 (20 bytes), FILEPASS 20 (10), INTERFACEHDR 30 (6), WRITEACCESS 36 (7),
  // BOUNDSHEET 43 (17), USREXCL 60 (4), CONTINUE 64 (6), EOF 70 (4), BOF 74 (20), a record
  // claiming 9 bytes with 3 left at 94.
  std::string s = bof8(0x0005) + rec(0x002F, zeros(6)) + rec(0x00E1, u16(0x04B0)) +
                  rec(0x005C, "abc") + boundSheet8("Sheet") + rec(0x0194, "") + rec(0x003C, "xy") +
                  eof() + bof8(0x0010) + u16(0x0203) + u16(9) + "123";
  // The BOF takes 20 bytes and FILEPASS 4 + 6, so encrypted data can begin at 30, the start passed
  // to transformRecords below.
  ASSERT_EQ(findFilePass(view(s))->end, 30u);
  for (int version : {6, 4, 3}) {
    Recorder r;
    // The result counts records walked, not ranges transformed: eight headers follow offset 30,
    // including the plain, the empty and the cut-off ones. Recorder leaves the bytes alone, so the
    // same string serves all three versions.
    EXPECT_EQ(transformRecords(writable(s), 30, version, r, false), 8u);
    // WRITEACCESS starts at 36, so its data is at 40. INTERFACEHDR before it has two data bytes
    // but yields no range, because it stays plain.
    std::vector<R> expected = {{40, 3, 3}};
    // From BIFF5 on BOUNDSHEET's first 4 bytes stay plain (its offsets still count).
    if (version >= 4)
      expected.push_back({51, 9, 13});
    else
      expected.push_back({47, 13, 13});
    expected.push_back({68, 2, 2});
    // The last header at 94 claims 9 bytes, but only 3 follow it. The cipher gets just those 3,
    // together with the claimed length.
    expected.push_back({98, 3, 9});
    EXPECT_EQ(r.ranges, expected) << version;
  }
}

TEST(EncryptedRecords, OnlyTheFirstSubstreamsFilePassCounts) {
  const std::string filePass = rec(0x002F, zeros(6));
  struct Case {
    const char* what;
    std::string stream;
    size_t at;  // where the FILEPASS that counts starts; 0: none
  } cases[] = {
      {"after BOF", bof8(0x0005) + filePass + eof(), 20},
      {"after WRITEPROTECT", bof8(0x0005) + rec(0x0086, "") + filePass + eof(), 24},
      {"BIFF5", bof5(0x0005) + rec(0x002F, zeros(4)) + eof(), 12},
      {"BIFF2 worksheet", bofOld(0x0009) + rec(0x002F, zeros(4)) + eof(), 8},
      {"in a sheet substream only", bof8(0x0005) + eof() + bof8(0x0010) + filePass + eof(), 0},
      {"none", bof8(0x0005) + eof(), 0},
      {"a header cut short", bof8(0x0005) + "\x2F\x00", 0},
  };
  for (const auto& c : cases) {
    auto found = findFilePass(view(c.stream));
    // Zero can stand for "not found" because each of these streams has a BOF at offset 0, so no
    // FILEPASS can start there.
    EXPECT_EQ(found ? found->offset : 0, c.at) << c.what;
  }
  // A FILEPASS claiming more bytes than there are has what there is.
  std::string cut = bof8(0x0005) + u16(0x002F) + u16(200) + u16(1);
  // The header claims 200 bytes and one u16 follows, so the body is clamped to 2 and never reaches
  // past the end of the stream.
  EXPECT_EQ(findFilePass(view(cut))->body.size(), 2u);
}

// A small workbook: globals with a BOUNDSHEET, a sheet with a NUMBER and a record longer
// than a block, so that RC4 re-keys inside it.
std::string plainBook(bool biff8) {
  // 3000 bytes exceed two 1024-byte RC4 blocks, so wherever the record starts it crosses at least
  // two block borders.
  const std::string body = rec(0x0203, cell(0, 0) + f64(1.5)) + rec(0x00EC, std::string(3000, 'x'));
  std::string s = biff8 ? bof8(0x0005) + boundSheet8("Data") + eof()
                        : bof5(0x0005) + rec(0x0085, u32(0) + u16(0) + u8(4) + "Data") + eof();
  const size_t position = (biff8 ? 20 : 12) + 4;  // BOUNDSHEET's data, after BOF and its header
  // The sheet's BOF is appended right after the globals, so their size is its position: 20 + 16 +
  // 4 = 40 for BIFF8 and 12 + 15 + 4 = 31 for BIFF5. The zero placeholder is replaced with exactly
  // four bytes, which keeps that size valid.
  s.replace(position, 4, u32(uint32_t(s.size())));
  return s + (biff8 ? bof8(0x0010) : bof5(0x0010)) + body + eof();
}

// Both functions must be called with the same password. biff8 selects the stream layout and the
// version number passed on, 6 or 4.
struct Kind {
  const char* name;
  bool biff8;
  std::function<std::string(const Password&)> filePass;
  std::function<std::unique_ptr<RecordCipher>(const Password&)> cipher;
};

// The order matters: KeySizesAndKindsAreReported picks entries by index, so a new kind belongs at
// the end.
std::vector<Kind> kinds() {
  return {
      {"XOR BIFF5", false, [](const Password& p) { return xorFilePass(p, false); },
       [](const Password& p) { return std::make_unique<XorCipher>(p); }},
      {"XOR BIFF8", true, [](const Password& p) { return xorFilePass(p, true); },
       [](const Password& p) { return std::make_unique<XorCipher>(p); }},
      {"RC4", true, [](const Password& p) { return rc4FilePass(p, kSalt, kVerifier); },
       [](const Password& p) {
         // The keys must come from the same kSalt that rc4FilePass stores, otherwise the reader
         // would derive different keys from the stream.
         return std::make_unique<BlockRc4Cipher>(std::make_unique<Rc4StandardKeys>(kSalt, p));
       }},
      {"RC4 CryptoAPI", true,
       [](const Password& p) { return cryptoApiFilePass(p, kSalt, kVerifier); },
       [](const Password& p) {
         // kWrittenKeyBits sets the key length here, while cryptoApiFilePass takes no length. The
         // reader must arrive at the same length from the FILEPASS alone.
         return std::make_unique<BlockRc4Cipher>(
             std::make_unique<CryptoApiKeys>(kSalt, kWrittenKeyBits, p));
       }},
  };
}

// Returns the encrypted stream and, on request, what decrypting it must give. That is not
// plainBook() itself, since decryption leaves FILEPASS in place and the stream positions moved.
std::string encrypted(const Kind& k, std::u16string_view password, std::string* plain = nullptr) {
  const Password pw(password);
  std::string s = plainBook(k.biff8);
  auto cipher = k.cipher(pw);
  // The FILEPASS goes in as data only; encryptWorkbook adds the 4-byte record header and chooses
  // the place.
  encryptWorkbook(s, k.filePass(pw), k.biff8 ? 6 : 4, *cipher);
  if (plain) {
    // The same stream with FILEPASS inserted but nothing encrypted.
    PassThrough none;
    *plain = plainBook(k.biff8);
    encryptWorkbook(*plain, k.filePass(pw), k.biff8 ? 6 : 4, none);
  }
  return s;
}

TEST(WorkbookDecryption, EachKindDecryptsWhatWasEncrypted) {
  for (const Kind& k : kinds()) {
    std::string plain;
    const std::string s = encrypted(k, u"Secret 1", &plain);
    // Without this check a cipher that changed nothing would pass the round trip below.
    EXPECT_NE(s, plain) << k.name;
    const Password pw(u"Secret 1");
    Decryption d = decryptWorkbook(s, k.biff8 ? 6 : 4, &pw);
    ASSERT_EQ(d.outcome, Unlock::Decrypted) << k.name << ": " << d.encryption.description;
    EXPECT_EQ(d.plain, plain) << k.name;
    EXPECT_FALSE(d.encryption.opensWithDefaultPassword) << k.name;
    // The BOUNDSHEET position moved with the FILEPASS and points at the sheet's BOF.
    const size_t boundSheet = k.biff8 ? 20 + 4 + k.filePass(pw).size() + 4 : 12 + 4 + 4 + 4;
    uint32_t sheetAt = 0;
    // The position is assembled byte by byte as little-endian, whatever the byte order of the
    // machine. Going through uint8_t first keeps bytes from 0x80 up from being sign-extended.
    for (int i = 0; i < 4; ++i)
      sheetAt |= uint32_t(uint8_t(d.plain[boundSheet + size_t(i)])) << 8 * i;
    // 0x0809 is the BOF record number in both BIFF5 and BIFF8, so one check fits both layouts.
    EXPECT_EQ(d.plain.substr(sheetAt, 2), u16(0x0809)) << k.name;
  }
}

TEST(WorkbookDecryption, OutcomesOfEachPassword) {
  // The wrong password differs from the right one only in the case of its first letter. The empty
  // one must count as no password at all rather than as a wrong one.
  const Password wrong(u"secret 1"), empty(u"");
  for (const Kind& k : kinds()) {
    const int version = k.biff8 ? 6 : 4;
    const std::string s = encrypted(k, u"Secret 1");
    struct Case {
      const Password* password;
      Unlock outcome;
    } cases[] = {{&wrong, Unlock::WrongPassword},
                 {&empty, Unlock::NeedsPassword},
                 {nullptr, Unlock::NeedsPassword}};
    for (const auto& c : cases) {
      Decryption d = decryptWorkbook(s, version, c.password);
      EXPECT_EQ(d.outcome, c.outcome) << k.name;
      // A failed attempt must hand back no bytes, so that callers cannot take half-decrypted data
      // for a workbook.
      EXPECT_TRUE(d.plain.empty()) << k.name;
      EXPECT_TRUE(d.encryption.encrypted()) << k.name;
    }
    // Encrypted with the default password: it opens without one, and with any.
    const std::string byDefault = encrypted(k, kDefaultPassword);
    // The cast is needed because a braced list of nullptr and a Password pointer has no common
    // type to deduce.
    for (const Password* p : {static_cast<const Password*>(nullptr), &wrong}) {
      Decryption d = decryptWorkbook(byDefault, version, p);
      EXPECT_EQ(d.outcome, Unlock::Decrypted) << k.name;
      EXPECT_TRUE(d.encryption.opensWithDefaultPassword) << k.name;
    }
  }
  // A stream without FILEPASS is reported as Plain even when a password is given; the password is
  // ignored.
  EXPECT_EQ(decryptWorkbook(plainBook(true), 6, &wrong).outcome, Unlock::Plain);
  // The three words are the encryption type 1 and then the version, 4 and 4. The outcome is
  // Unsupported although a password was supplied, so no password is asked for in vain.
  Decryption agile =
      decryptWorkbook(bof8(0x0005) + rec(0x002F, u16(1) + u16(4) + u16(4)), 6, &wrong);
  EXPECT_EQ(agile.outcome, Unlock::Unsupported);
  EXPECT_EQ(agile.encryption.description, "agile encryption (version 4.4, for OOXML files)");
}

TEST(WorkbookDecryption, KeySizesAndKindsAreReported) {
  const Password pw(u"p");
  struct Case {
    size_t kind;
    EncryptionKind expected;
    uint32_t bits;
    const char* description;
  } cases[] = {{0, EncryptionKind::Xor, 16, "XOR obfuscation, 16-bit key"},
               {2, EncryptionKind::Rc4, 40, "RC4, 40-bit key"},
               {3, EncryptionKind::Rc4CryptoApi, 128, "RC4 CryptoAPI, 128-bit key"}};
  for (const auto& c : cases) {
    // Taken by value because kinds() returns a temporary vector; a reference into it would dangle
    // after this line.
    const Kind k = kinds()[c.kind];
    Decryption d = decryptWorkbook(encrypted(k, u"p"), k.biff8 ? 6 : 4, &pw);
    EXPECT_EQ(d.encryption.kind, c.expected);
    EXPECT_EQ(d.encryption.keyBits, c.bits);
    EXPECT_EQ(d.encryption.description, c.description);
  }
}

TEST(WorkbookEncryption, StreamPositionsMoveWithTheFilePass) {
  // INDEX: reserved, rows, ibXF (0 stays 0), two DBCELL positions; EXTSST: bucket size, two
  // buckets (position, offset in record, reserved); DBCELL offsets are relative.
  std::string s = bof8(0x0005) +
                  rec(0x020B, u32(0) + u32(0) + u32(5) + u32(0) + u32(100) + u32(200)) +
                  rec(0x00FF, u16(8) + u32(300) + u16(12) + u16(0) + u32(400) + u16(12) + u16(0)) +
                  rec(0x00D7, u32(50) + u16(20)) + eof();
  PassThrough none;
  encryptWorkbook(s, std::string(6, '\0'), 6, none);
  // The 6 bytes of FILEPASS data plus its 4-byte header push everything behind the BOF back by 10,
  // so 100 becomes 110 and 300 becomes 310.
  const uint32_t shift = 10;
  const std::string expected =
      bof8(0x0005) + rec(0x002F, zeros(6)) +
      rec(0x020B, u32(0) + u32(0) + u32(5) + u32(0) + u32(100 + shift) + u32(200 + shift)) +
      rec(0x00FF,
          u16(8) + u32(300 + shift) + u16(12) + u16(0) + u32(400 + shift) + u16(12) + u16(0)) +
      rec(0x00D7, u32(50) + u16(20)) + eof();
  EXPECT_EQ(s, expected);
  // Three bytes cannot hold a 4-byte record header, so encryptWorkbook must throw instead of
  // guessing where FILEPASS goes.
  std::string notARecord = "\x09\x08\x10";
  EXPECT_THROW(encryptWorkbook(notARecord, "", 6, none), kelda::Error);
}

TEST(WorkbookEncryption, CryptoApiWithRandomSaltsOpensWithItsPassword) {
  std::string a = plainBook(true), b = plainBook(true);
  encryptWithCryptoApi(a, Password(u"pw"));
  encryptWithCryptoApi(b, Password(u"pw"));
  // Both books start out identical and use the same password, so only the random values can make
  // them differ.
  EXPECT_NE(a, b);  // fresh salt and verifier each time
  const Password pw(u"pw");
  for (const std::string* s : {&a, &b}) {
    Decryption d = decryptWorkbook(*s, 6, &pw);
    EXPECT_EQ(d.outcome, Unlock::Decrypted);
    EXPECT_EQ(d.encryption.keyBits, 128u);
  }
}

}  // namespace
}  // namespace kelda::test
