// Workbooks built to claim far more than they hold, to loop or to break the substream order:
// each read ends quickly, within memory tied to the file's size, with the outcome the reader
// promises (the workbook read so far, false, or an error that says why).
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <memory>

#include "kelda/biff/crypto/rc4_cryptoapi.h"
#include "kelda/biff/crypto/workbook_encryption.h"
#include "kelda/biff/crypto/xor_obfuscation.h"
#include "kelda/biff/records.h"
#include "kelda/control/control.h"
#include "kelda/platform/storage/compound_writer.h"
#include "tests/hostile/contained.h"
#include "tests/support/paths.h"
#include "tests/support/record_builder.h"

namespace kelda::test {
namespace {

using biff::ReadOutcome;

using namespace biff::rec;

// Globals with the given records and one BOUNDSHEET, then one worksheet holding `sheet`.
std::string workbook(const std::function<void(RecordBuilder&)>& globals,
                     const std::function<void(RecordBuilder&)>& sheet) {
  // The records under test come after BOUNDSHEET in the globals, or before the closing NUMBER in
  // the sheet, so the reader meets them before the cell that proves it carried on.
  RecordBuilder r;
  r.bof8(0x0005);
  // The sheet's stream position is left at 0 and not its real offset; the cases still expect the
  // sheet to be read.
  r.begin(kBoundSheet).u32(0).u8(0).u8(0).string8(u"Sheet1", true).end();
  globals(r);
  r.eof();
  r.bof8(0x0010);
  sheet(r);
  // Row 9, column 0 is the A10 that readVerdict looks up with contains(9, 0); change both
  // together, and let no case write that cell itself.
  r.begin(kNumber).u16(9).u16(0).u16(15).f64(1.5).end();  // proof that the sheet read on
  r.eof();
  return r.str();
}

void none(RecordBuilder&) {}

// One workbook stream and what reading it must give. The name is kept as a bare pointer, so it has
// to be a string literal.
struct Case {
  const char* name;
  std::string stream;
  ReadOutcome outcome;
  // For a read: whether the cell at A10 that ends the sheet must be there.
  bool lastCellRead;
};

// FILEPASS records of every kind and length, damaged ones, one in a sheet substream (which
// means nothing), and workbooks encrypted with the default password whose records lie.
template <class Add>
void addFilePassCases(Add add) {
  auto withFilePass = [](std::string body) {
    return workbook([&](RecordBuilder& r) { r.record(kFilePass, body); }, none);
  };
  // Type 0 takes 6 bytes: type, key and verifier of two bytes each. Bodies of 0 and 1 bytes do not
  // even hold the type.
  for (size_t n : {0, 1, 2, 3, 4, 5})
    add("FILEPASS too short for its encryption type", withFilePass(std::string(n, '\0')),
        ReadOutcome::EncryptionUnsupported, false);
  // From 6 bytes on the record is complete, and surplus bytes must not change the outcome.
  for (size_t n : {6, 7, 53, 54, 199, 200, 201, 8224})
    add("XOR FILEPASS (type 0) of zeros", withFilePass(std::string(n, '\0')),
        ReadOutcome::NeedsPassword, false);
  // Fills a body of the given size, then lays type 1 and the version over its start as
  // little-endian 16-bit fields. A field that does not fit whole is left out.
  auto rc4 = [](uint16_t major, uint16_t minor, size_t size, uint8_t fill) {
    std::string b(size, char(fill));
    const uint16_t fields[] = {1, major, minor};
    for (size_t i = 0; i < 3 && 2 * i + 1 < b.size(); ++i) {
      b[2 * i] = char(fields[i] & 0xFF);
      b[2 * i + 1] = char(fields[i] >> 8);
    }
    return b;
  };
  // 54 bytes are the full RC4 form: 6 of type and version, then 16 each of salt, verifier and
  // verifier hash. The form is accepted, so what fails is the password check.
  add("RC4 FILEPASS of 0xFF bytes", withFilePass(rc4(1, 1, 54, 0xFF)), ReadOutcome::NeedsPassword,
      false);
  // 6 bytes end right after the version, and 53 lack the last byte of the verifier hash.
  for (size_t n : {6, 53})
    add("RC4 FILEPASS cut short", withFilePass(rc4(1, 1, n, 0)), ReadOutcome::EncryptionUnsupported,
        false);
  // CryptoAPI: lead (6), flags (4), header size (4), header, verifier.
  auto api = [&](uint32_t headerSize, uint32_t flags, uint32_t keyBits, uint32_t saltSize,
                 uint32_t hashSize, size_t size) {
    std::string b = rc4(4, 2, size, 0);
    // Writes a little-endian 32-bit value and drops the bytes that fall past the body, so a body
    // may be smaller than its fields claim.
    auto put = [&](size_t at, uint32_t v) {
      for (size_t i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = char(v >> (8 * i));
    };
    put(6, flags);
    put(10, headerSize);
    put(14, flags);
    // The key size is the fifth 32-bit field of the header, after flags, extra size and two
    // algorithm ids: 14 + 4 * 4 = 30.
    put(14 + 16, keyBits);
    // The verifier follows the header. With a 32-byte header the salt size lies at 46 and, after 4
    // + 16 + 16 bytes, the hash size at 82; its 20-byte hash then ends at 106, the size of the
    // record that fits. The check is needed because 14 + headerSize is 32-bit arithmetic: for
    // 0xFFFFFFFF it wraps to 13, and the salt size would overwrite the header size.
    if (headerSize < size) {
      put(14 + headerSize, saltSize);
      put(14 + headerSize + 36, hashSize);
    }
    return b;
  };
  // The first row is the valid form. The other rows of 106 bytes each change a single field of it,
  // so a wrong outcome points at the check of that field.
  const struct {
    const char* name;
    uint32_t headerSize, flags, keyBits, saltSize, hashSize;
    size_t size;
    ReadOutcome outcome;
  } apis[] = {
      {"CryptoAPI FILEPASS that fits", 32, 4, 128, 16, 20, 106, ReadOutcome::NeedsPassword},
      {"CryptoAPI header of 2^32-1 bytes", 0xFFFFFFFF, 4, 128, 16, 20, 200,
       ReadOutcome::EncryptionUnsupported},
      {"CryptoAPI header past the record", 200, 4, 128, 16, 20, 200,
       ReadOutcome::EncryptionUnsupported},
      {"CryptoAPI salt of 2^32-1 bytes", 32, 4, 128, 0xFFFFFFFF, 20, 106,
       ReadOutcome::EncryptionUnsupported},
      {"CryptoAPI hash of 0 bytes", 32, 4, 128, 16, 0, 106, ReadOutcome::EncryptionUnsupported},
      {"CryptoAPI key of 2^32-1 bits", 32, 4, 0xFFFFFFFF, 16, 20, 106,
       ReadOutcome::EncryptionUnsupported},
      {"CryptoAPI with the AES flag", 32, 0x24, 128, 16, 20, 106,
       ReadOutcome::EncryptionUnsupported},
      {"CryptoAPI FILEPASS of 8224 bytes", 8100, 4, 40, 16, 20, 8224, ReadOutcome::NeedsPassword},
  };
  for (const auto& a : apis)
    add(a.name, withFilePass(api(a.headerSize, a.flags, a.keyBits, a.saltSize, a.hashSize, a.size)),
        a.outcome, false);
  add("FILEPASS version 4.4 (agile)", withFilePass(rc4(4, 4, 200, 0)),
      ReadOutcome::EncryptionUnsupported, false);
  {
    // Offset 20 is just behind the globals BOF (4 bytes of header, 16 of data). The claimed length
    // therefore swallows BOUNDSHEET and the whole sheet and still runs past the end.
    std::string stream = workbook(none, none);
    RecordBuilder r;
    r.header(kFilePass, 0xFFFF).bytes({0x01, 0x00, 0x01, 0x00});  // claims more than the file
    stream.insert(20, r.str());
    add("FILEPASS claiming 65,535 bytes, cut off by the file's end", stream,
        ReadOutcome::EncryptionUnsupported, false);
  }
  // The same six zero bytes in the globals give NeedsPassword; here they must be skipped and the
  // sheet read to its last cell.
  add("FILEPASS inside the sheet substream",
      workbook(none, [](RecordBuilder& r) { r.record(kFilePass, std::string(6, '\0')); }),
      ReadOutcome::Read, true);
  // Encrypted with the default password, so that the read goes on into the records.
  auto encrypted = [](std::string stream, bool cryptoApi) {
    // The FILEPASS and the cipher must be made from the same password, and for CryptoAPI the same
    // salt, or the reader would derive other keys than the records were encrypted with.
    const biff::crypto::Password pw(biff::crypto::kDefaultPassword);
    const std::array<uint8_t, 16> salt{7, 7, 7}, verifier{1, 2, 3};
    if (cryptoApi) {
      biff::crypto::BlockRc4Cipher cipher(
          std::make_unique<biff::crypto::CryptoApiKeys>(salt, biff::crypto::kWrittenKeyBits, pw));
      biff::crypto::encryptWorkbook(stream, biff::crypto::cryptoApiFilePass(pw, salt, verifier), 6,
                                    cipher);
    } else {
      biff::crypto::XorCipher cipher(pw);
      biff::crypto::encryptWorkbook(stream, biff::crypto::xorFilePass(pw, true), 6, cipher);
    }
    return stream;
  };
  for (bool cryptoApi : {false, true}) {
    add(cryptoApi ? "CryptoAPI-encrypted SST with a CONTINUE chain of 10,000 empty records"
                  : "XOR-encrypted SST with a CONTINUE chain of 10,000 empty records",
        encrypted(workbook(
                      [](RecordBuilder& r) {
                        // One string of 65,535 characters, with flag 1 for two bytes each, needs
                        // 131,070 bytes, yet none follow: the CONTINUE records add 40,000 bytes of
                        // headers and no data.
                        r.begin(kSst).u32(1).u32(1).u16(0xFFFF).u8(1).end();
                        for (int i = 0; i < 10000; ++i) r.record(kContinue, {});
                      },
                      none),
                  cryptoApi),
        ReadOutcome::Read, true);
    // The false record is appended after encryption, so its header and its 100 bytes stay as
    // written. It comes after the sheet's EOF, which is why A10 is still expected.
    std::string cut = encrypted(workbook(none, none), cryptoApi);
    RecordBuilder r;
    r.header(kNumber, 0xFFFF).zeros(100);
    add(cryptoApi ? "CryptoAPI-encrypted record of 65,535 bytes at the end of a short file"
                  : "XOR-encrypted record of 65,535 bytes at the end of a short file",
        cut + r.str(), ReadOutcome::Read, true);
  }
}

std::vector<Case> cases() {
  std::vector<Case> list;
  auto add = [&](const char* name, std::string stream, ReadOutcome outcome, bool lastCell) {
    list.push_back({name, std::move(stream), outcome, lastCell});
  };
  // The table holds one string, so space reserved by the claimed count would break the memory
  // bound.
  add("SST claiming 2^32-1 strings",
      workbook([](RecordBuilder& r) { r.begin(kSst).u32(9).u32(0xFFFFFFFF).string16(u"a").end(); },
               none),
      ReadOutcome::Read, true);
  add("SST string claiming 65,535 characters and a CONTINUE chain of 10,000 empty records",
      workbook(
          [](RecordBuilder& r) {
            r.begin(kSst).u32(1).u32(1).u16(0xFFFF).u8(1).end();
            for (int i = 0; i < 10000; ++i) r.record(kContinue, {});
          },
          none),
      ReadOutcome::Read, true);
  add("label claiming 65,535 characters in a 10-byte record",
      workbook(none,
               [](RecordBuilder& r) {
                 // Row, column, format, length and flags take 9 bytes, which leaves one character
                 // of the 65,535 claimed.
                 r.begin(kLabel).u16(0).u16(0).u16(15).u16(0xFFFF).u8(0).u8('x').end();
               }),
      ReadOutcome::Read, true);
  add("MULRK and MULBLANK shorter than 6 bytes",
      workbook(none,
               [](RecordBuilder& r) {
                 // The row and the first and last column alone take 6 bytes. A cell count taken
                 // from the length less 6 would wrap in unsigned arithmetic.
                 for (uint8_t n = 0; n < 6; ++n) {
                   r.begin(kMulRk).zeros(n).end();
                   r.begin(kMulBlank).zeros(n).end();
                 }
               }),
      ReadOutcome::Read, true);
  // The count is the last 4 of 18 bytes, and no validation records follow it. Just the outcome is
  // checked.
  add("DVAL counting 2^32-1 validations",
      workbook([](RecordBuilder& r) { r.begin(kDval).zeros(14).u32(0xFFFFFFFF).end(); }, none),
      ReadOutcome::Read, false);
  add("NOTE followed by a CONTINUE chain that never ends",
      workbook(none,
               [](RecordBuilder& r) {
                 r.begin(kNote).u16(0).u16(0).u16(0).u16(1).u16(0xFFFF).u8(0).end();
                 // Each record brings a flag byte and two characters, so the chain supplies 40,000
                 // and runs out before the 65,535 claimed.
                 for (int i = 0; i < 20000; ++i) r.record(kContinue, {0, 'x', 'y'});
               }),
      ReadOutcome::Read, true);
  add("HLINK whose counts point past its record",
      workbook(none,
               [](RecordBuilder& r) {
                 r.begin(kHlink).u16(0).u16(0).u16(0).u16(0);              // cell range A1
                 r.bytes({0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,  // hyperlink CLSID
                          0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B});
                 r.u32(2).u32(0x17);  // version, flags: moniker, absolute, description
                 // Doubled into bytes this is 4,294,967,294, just below 2^32: adding even a small
                 // offset in 32 bits would wrap and pass a bounds check.
                 r.u32(0x7FFFFFFF);   // description length
                 r.end();
                 // The second link moves the huge count to a later field: bit 0x80 of the flags
                 // announces a target frame.
                 r.begin(kHlink).u16(0).u16(0).u16(0).u16(0).zeros(16).u32(2).u32(0x1F7).u32(2);
                 r.utf16(u"a").u32(0xFFFFFFFF).end();  // a target frame past the record
               }),
      ReadOutcome::Read, true);
  {
    RecordBuilder r;
    r.bof8(0x0005).bof8(0x0010).eof();  // a globals EOF would end the read before the sheet
    add("sheet BOF without a BOUNDSHEET", r.str(), ReadOutcome::Failed, false);
  }
  add("ten thousand nested chart BOFs",
      workbook(none,
               [](RecordBuilder& r) {
                 // A reader that recursed for each BOF would go 10,000 calls deep. The EOFs
                 // balance the BOFs, so the nesting closes before A10, though its presence is not
                 // required.
                 for (int i = 0; i < 10000; ++i) r.bof8(0x0020);
                 for (int i = 0; i < 10000; ++i) r.eof();
               }),
      ReadOutcome::Read, false);
  {
    std::string stream = workbook(none, none);
    RecordBuilder r;
    r.header(kNumber, 0xFFFF).zeros(100);  // longer than a record may be, and than the file
    add("record of 65,535 bytes at the end of a short file", stream + r.str(), ReadOutcome::Read,
        true);
  }
  addFilePassCases(add);
  return list;
}

// Reads the file and says how the outcome differed from the expected one.
std::string readVerdict(const std::string& path, const Case& c) {
  auto ctl = make<CKeldaCtrl>();
  // The path is widened byte by byte, which is right for ASCII paths.
  biff::ReadResult result = ctl->read(std::u16string(path.begin(), path.end()));
  if (result.outcome != c.outcome) {
    return "outcome " + std::to_string(int(result.outcome)) + " (" + result.message +
           "), expected " + std::to_string(int(c.outcome));
  }
  // A failure must explain itself, so an empty message is an error even when the outcome matches.
  if (result.outcome == ReadOutcome::Failed && result.message.empty()) return "no description";
  if (c.lastCellRead) {
    auto& sheets = ctl->workbook().worksheets;
    // The sheet count is tested first, so at(0) is not reached on an empty workbook.
    if (sheets.size() != 1 || !sheets.at(0)->cells().store().contains(9, 0)) {
      return "the cell after the hostile records was not read";
    }
  }
  return "";
}

TEST(ReaderBoundsTest, HostileWorkbooksEndWithinBounds) {
  auto dir = scratchDir("hostile_reader_bounds");
  for (const Case& c : cases()) {
    for (bool compound : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (compound ? ", compound file" : ", plain file"));
      std::string path = (dir / "book.xls").string();
      // The temporary stream closes the file at the end of this statement, so it is complete
      // before the read below. Every pass overwrites the same path.
      std::ofstream(path, std::ios::binary)
          << (compound ? storage::buildCompoundFile(u"Workbook", c.stream) : c.stream);
      // The bound is 64 MiB plus 64 bytes for each byte of the stream: a 40,000-byte CONTINUE
      // chain earns about 2.5 MB more. The compound pass gets the same limit, as it counts the
      // stream and not the file around it.
      EXPECT_EQ(runContained([&] { return readVerdict(path, c); },
                             64 * 1024 * 1024 + 64 * c.stream.size()),
                "");
    }
  }
}

}  // namespace
}  // namespace kelda::test
