// Reading and writing the shared string table (SST and CONTINUE records).
#include <gtest/gtest.h>

#include "kelda/biff/records.h"
#include "kelda/biff/sst_io.h"
#include "kelda/biff/writer/emit.h"
#include "kelda/platform/automation/error.h"
#include "tests/support/record_builder.h"

namespace kelda::biff {
namespace {

using namespace std::literals;
using test::RecordBuilder;

// Copies the texts, so the result may outlive the table; one test below passes a table that is a
// temporary.
std::vector<std::u16string> entries(const CSST& sst) {
  std::vector<std::u16string> all;
  for (size_t i = 0; i < sst.size(); ++i) all.emplace_back(sst.Get(int64_t(i)));
  return all;
}

// Reads the SST at the start of `bytes`; returns the table and where the reader was left.
std::pair<CSST, uint64_t> readFrom(const std::string& bytes) {
  RecordReader in({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 6);
  CSST sst;
  const Record first = in.next();
  // The caller takes the SST record off the reader first; readSST then goes on from it into the
  // CONTINUE records that follow.
  readSST(in, first, sst);
  return {std::move(sst), in.tell()};
}

// The SST and CONTINUE records the writer makes of `sst`.
std::string writtenBytes(const CSST& sst, size_t maxRecordLength = kMaxRecordData) {
  // A small limit makes short texts split over records, which keeps the expected bytes easy to
  // write out.
  RecordStream out;
  writeSST(out, sst, maxRecordLength);
  return out.take();
}

// From here on, Record in this namespace means this struct and hides the reader's type of the same
// name. readFrom above uses the reader's, so the order of the two matters. data is a view into the
// bytes given to records(), which must stay alive.
struct Record {
  uint16_t number;
  std::string_view data;
};

std::vector<Record> records(std::string_view bytes) {
  std::vector<Record> all;
  while (bytes.size() >= 4) {
    uint16_t number = uint16_t(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8);
    size_t length = size_t(uint8_t(bytes[2]) | uint8_t(bytes[3]) << 8);
    all.push_back({number, bytes.substr(4, length)});
    // substr above clips by itself, but remove_prefix must not go past the end, so a record cut
    // short is limited to what is left.
    bytes.remove_prefix(std::min(bytes.size(), 4 + length));
  }
  return all;
}

// Walks written plain strings record by record and counts the string headers, failing when
// a header is split or a continued run of characters lacks the option byte of its string.
size_t headersInWholeRecords(const std::vector<Record>& all) {
  size_t headers = 0;
  size_t remaining = 0;  // characters of the current string still to come
  char option = 0;       // its option byte: 1 for UTF-16, 0 for a byte a character
  for (size_t i = 0; i < all.size(); ++i) {
    std::string_view data = all[i].data;
    // The first record opens with two 4-byte counts; the CONTINUE records have none.
    size_t p = i == 0 ? 8 : 0;
    while (p < data.size()) {
      if (remaining > 0) {
        // A CONTINUE starts with an option byte only when it carries on a string's characters.
        // With nothing remaining, its first byte belongs to a new string header.
        if (p == 0) {
          EXPECT_EQ(data[0], option) << "record " << i;
          ++p;
        }
      } else {
        EXPECT_GE(data.size() - p, 3u) << "header split at the end of record " << i;
        // Stops here because the header's three bytes are read next and would lie past the record.
        if (data.size() - p < 3) return headers;
        remaining = size_t(uint8_t(data[p]) | uint8_t(data[p + 1]) << 8);
        option = data[p + 2];
        EXPECT_TRUE(option == 0 || option == 1);
        p += 3;
        ++headers;
      }
      const size_t width = option == 1 ? 2 : 1;
      size_t n = std::min(remaining, (data.size() - p) / width);
      remaining -= n;
      p += width * n;
      // Characters are still due, so any byte left here is half of a UTF-16 unit and not the start
      // of a header. Without the break the loop would stay on it for good.
      if (remaining > 0) break;
    }
  }
  EXPECT_EQ(remaining, 0u);
  return headers;
}

TEST(SSTReadTest, ReadsStringsAsTheyAreWithTheirCounts) {
  RecordBuilder r;
  // 9 references but 5 strings: the counts differ so that a mix-up would show.
  r.begin(rec::kSst).u32(9).u32(5);
  r.string16(u"abc", true);
  r.string16(u"\u20ACuro");
  // Option 0x08 puts a run count before the characters, and each run takes 4 bytes after them: 2
  // runs are the 8 zeros.
  r.u16(2).u8(0x08).u16(2).bytes("rt").zeros(8);   // rich text, 2 runs
  // 0x05 is 0x04, a phonetic block whose size in bytes comes as a u32, together with 0x01 for
  // 16-bit characters.
  r.u16(2).u8(0x05).u32(6).utf16(u"ph").zeros(6);  // phonetic block
  r.string16(u"abc", true);                        // the same text again
  r.end();
  auto [sst, consumed] = readFrom(r.str());
  // The repeated "abc" keeps its own place at index 4; merging it would shift the index of any
  // string after it.
  EXPECT_EQ(entries(sst),
            (std::vector<std::u16string>{u"abc", u"\u20ACuro", u"rt", u"ph", u"abc"}));
  EXPECT_EQ(sst.totalReferences(), 9u);
  EXPECT_EQ(consumed, r.size());
  EXPECT_EQ(sst.Add(u"abc"), 0);  // a later add finds the first entry
  EXPECT_EQ(sst.size(), 5u);
}

TEST(SSTReadTest, FollowsStringsAcrossContinueRecords) {
  struct Case {
    const char* name;
    std::string records;
    std::vector<std::u16string> strings;
  };
  // The chain ends in a reference to the temporary builder, so the move fills the returned one
  // while that temporary still exists.
  auto sst = [](uint32_t n) { return std::move(RecordBuilder().begin(rec::kSst).u32(n).u32(n)); };
  // Characters carried into a CONTINUE follow a new option byte, which may change their width.
  // Runs and phonetic blocks go on without one: 2 runs are 8 bytes, split 5 and 3, and the 10
  // phonetic bytes are split 2, 4 and 4. In the odd-byte case the "!" is half a unit, so it is
  // dropped and the three missing characters come from the next record.
  const Case cases[] = {
      {"compressed, 4 then 6",
       sst(1)
           .u16(10)
           .u8(0)
           .bytes("abcd")
           .end()
           .begin(rec::kContinue)
           .u8(0)
           .bytes("efghij")
           .end()
           .str(),
       {u"abcdefghij"}},
      {"uncompressed, 4 then 6",
       sst(1)
           .u16(10)
           .u8(1)
           .utf16(u"abcd")
           .end()
           .begin(rec::kContinue)
           .u8(1)
           .utf16(u"efghij")
           .end()
           .str(),
       {u"abcdefghij"}},
      {"compressed then uncompressed",
       sst(1)
           .u16(10)
           .u8(0)
           .bytes("abcd")
           .end()
           .begin(rec::kContinue)
           .u8(1)
           .utf16(u"ef\u4E00hij")
           .end()
           .str(),
       {u"abcdef\u4E00hij"}},
      {"uncompressed then compressed, odd byte left behind",
       sst(1)
           .u16(4)
           .u8(1)
           .utf16(u"a")
           .u8('!')
           .end()
           .begin(rec::kContinue)
           .u8(0)
           .bytes("bcd")
           .end()
           .str(),
       {u"abcd"}},
      {"over three records",
       sst(1)
           .u16(6)
           .u8(0)
           .bytes("ab")
           .end()
           .begin(rec::kContinue)
           .u8(1)
           .utf16(u"cd")
           .end()
           .begin(rec::kContinue)
           .u8(0)
           .bytes("ef")
           .end()
           .str(),
       {u"abcdef"}},
      {"header at the start of a CONTINUE carries no option byte",
       sst(2).string16(u"ab", true).end().begin(rec::kContinue).string16(u"cd").end().str(),
       {u"ab", u"cd"}},
      {"two stray bytes at a record's end",
       sst(2).string16(u"ab", true).u16(0).end().begin(rec::kContinue).string16(u"cd").end().str(),
       {u"ab", u"cd"}},
      {"runs continued",
       sst(2)
           .u16(1)
           .u8(0x08)
           .u16(2)
           .bytes("x")
           .zeros(5)
           .end()
           .begin(rec::kContinue)
           .zeros(3)
           .string16(u"y", true)
           .end()
           .str(),
       {u"x", u"y"}},
      {"phonetic block over two CONTINUEs",
       sst(2)
           .u16(1)
           .u8(0x04)
           .u32(10)
           .bytes("x")
           .zeros(2)
           .end()
           .begin(rec::kContinue)
           .zeros(4)
           .end()
           .begin(rec::kContinue)
           .zeros(4)
           .string16(u"y", true)
           .end()
           .str(),
       {u"x", u"y"}},
      {"an empty CONTINUE in the middle of characters",
       sst(1)
           .u16(2)
           .u8(0)
           .bytes("a")
           .end()
           .begin(rec::kContinue)
           .end()
           .begin(rec::kContinue)
           .u8(0)
           .bytes("b")
           .end()
           .str(),
       {u"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [table, consumed] = readFrom(c.records);
    EXPECT_EQ(entries(table), c.strings);
    // Each case ends with its last CONTINUE, so the reader must have taken every record.
    EXPECT_EQ(consumed, c.records.size());
  }
}

TEST(SSTReadTest, EndsTheTableWhereTheRecordsEnd) {
  struct Case {
    const char* name;
    std::string records;
    std::vector<std::u16string> strings;
    size_t consumed;  // where the stream is left, from the SST header
  };
  RecordBuilder cut;
  // The second string claims 10 characters and has 2. A string that can't be completed is left
  // out, not kept in part.
  cut.begin(rec::kSst).u32(3).u32(3).string16(u"one", true).u16(10).u8(0).bytes("tw").end();
  // Taken before the LABELSST is added, since the reader must stop in front of that record.
  size_t cutEnd = cut.size();
  cut.record(0x00FD, {1, 2, 3});  // LABELSST where a CONTINUE was due
  RecordBuilder claimed;
  // The claimed count is only an upper limit: reading ends with the bytes, after two strings.
  claimed.begin(rec::kSst).u32(4000000000u).u32(4000000000u).string16(u"a").string16(u"b").end();
  RecordBuilder fewer;  // fewer strings claimed than there are
  // Here the count does end the table after "a", but the whole record is still consumed.
  fewer.begin(rec::kSst).u32(1).u32(1).string16(u"a").string16(u"b").end();
  RecordBuilder runsCut;
  // 3 runs need 12 bytes and only 4 are there, so "b" is dropped although its one character is
  // complete.
  runsCut.begin(rec::kSst)
      .u32(2)
      .u32(2)
      .string16(u"a")
      .u16(1)
      .u8(0x08)
      .u16(3)
      .bytes("b")
      .zeros(4)
      .end();
  RecordBuilder headerCut;
  // Option 0x0C asks for both a run count and a phonetic size, which makes a header of 2 + 1 + 2 +
  // 4 = 9 bytes; the record ends after 5 of them.
  headerCut.begin(rec::kSst).u32(2).u32(2).string16(u"a").u16(1).u8(0x0C).u16(0).end();
  RecordBuilder truncated;
  truncated.header(rec::kSst, 200).u32(2).u32(2).string16(u"a").u16(50).u8(0).bytes("bc");
  RecordBuilder noCounts;
  // 3 bytes can't hold the 8 of the two counts; the result is an empty table, not an error.
  noCounts.record(rec::kSst, {1, 0, 0});
  const Case cases[] = {
      {"missing CONTINUE", cut.str(), {u"one"}, cutEnd},
      {"counts claim more strings", claimed.str(), {u"a", u"b"}, claimed.size()},
      {"counts claim fewer strings", fewer.str(), {u"a"}, fewer.size()},
      {"runs cut off", runsCut.str(), {u"a"}, runsCut.size()},
      {"run count past the record", headerCut.str(), {u"a"}, headerCut.size()},
      {"stream ends inside the record", truncated.str(), {u"a"}, truncated.size()},
      {"record too short for its counts", noCounts.str(), {}, noCounts.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [table, consumed] = readFrom(c.records);
    EXPECT_EQ(entries(table), c.strings);
    EXPECT_EQ(consumed, c.consumed);
  }
}

TEST(SSTWriteTest, WritesRecordsByteForByte) {
  // Texts with a unit above 0xFF go as UTF-16 (option 1), the others one byte a character
  // (option 0) as Excel writes them; a CONTINUE that takes a text over repeats its option.
  struct Case {
    const char* name;
    std::u16string first, second;
    std::string expected;
  };
  // Traced with the limit of 12 used below: the SST ends at 11 bytes in both cases, 8 of counts
  // and 3 of header, and the text starts in a CONTINUE. There the UTF-16 case fills 1 + 4 + 3 + 4
  // = 12 bytes, so "cd" fits and the other four units move on. The byte case fills 1 + 2 + 3 + 6 =
  // 12.
  const Case cases[] = {
      {"UTF-16", u"a\u4E00", u"cd\u0100fgh",
       RecordBuilder()
           .begin(rec::kSst)
           .u32(2)
           .u32(2)
           .u16(2)
           .u8(1)
           .end()
           .begin(rec::kContinue)
           .u8(1)
           .utf16(u"a\u4E00")
           .u16(6)
           .u8(1)
           .utf16(u"cd")
           .end()
           .begin(rec::kContinue)
           .u8(1)
           .utf16(u"\u0100fgh")
           .end()
           .str()},
      {"one byte a character", u"ab", u"cd\u00E9fghijk",
       RecordBuilder()
           .begin(rec::kSst)
           .u32(2)
           .u32(2)
           .u16(2)
           .u8(0)
           .end()
           .begin(rec::kContinue)
           .u8(0)
           .bytes("ab")
           .u16(9)
           .u8(0)
           .bytes("cd\xE9"
                  "fgh")
           .end()
           .begin(rec::kContinue)
           .u8(0)
           .bytes("ijk")
           .end()
           .str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSST sst;
    sst.Add(c.first);
    sst.Add(c.second);
    EXPECT_EQ(writtenBytes(sst, 12), c.expected);
    // Reads the handwritten bytes, not the writer's, so the reader is checked even if the writer
    // goes wrong.
    EXPECT_EQ(entries(readFrom(c.expected).first), entries(sst));
  }
}

TEST(SSTWriteTest, SplitsThreeThousandShortStringsWithoutSplittingAHeader) {
  CSST sst;
  for (int i = 0; i < 3000; ++i) {
    // The middle letters are the base-26 digits of i, lowest first, so no two texts are equal and
    // Add merges none. The last one, 2999, gives "ajlez".
    char16_t text[5] = {u'a', char16_t(u'a' + i % 26), char16_t(u'a' + i / 26 % 26),
                        char16_t(u'a' + i / 676), u'z'};
    sst.Add(std::u16string_view(text, 5));
  }
  ASSERT_EQ(sst.size(), 3000u);
  std::string bytes = writtenBytes(sst);
  auto all = records(bytes);
  // Each string takes 3 + 5 bytes, so about 24000 bytes have to spread over several records of at
  // most 8224.
  ASSERT_GT(all.size(), 1u);
  EXPECT_EQ(all[0].number, rec::kSst);
  EXPECT_EQ(all[0].data.substr(4, 4), "\xB8\x0B\0\0"sv);  // cstUnique 3000
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(all[i].data.size(), 8224u);
    if (i > 0) {
      EXPECT_EQ(all[i].number, rec::kContinue);
    }
  }
  EXPECT_EQ(headersInWholeRecords(all), 3000u);
  auto [back, consumed] = readFrom(bytes);
  EXPECT_EQ(entries(back), entries(sst));
  EXPECT_EQ(consumed, bytes.size());
}

TEST(SSTWriteTest, ContinuesALongStringAfterAnOptionByte) {
  CSST sst;
  std::u16string text;
  // Every unit is above 0xFF, so the text must be written as UTF-16.
  for (int i = 0; i < 5000; ++i) text.push_back(char16_t(0x4E00 + i));
  sst.Add(text);
  std::string bytes = writtenBytes(sst);
  auto all = records(bytes);
  ASSERT_EQ(all.size(), 2u);
  // 8 bytes of counts, the 3-byte header, then 4106 whole characters (8213 bytes free).
  EXPECT_EQ(all[0].data.size(), 8u + 3u + 2u * 4106u);
  // 5000 is 0x1388, low byte first, followed by option 1.
  EXPECT_EQ(all[0].data.substr(8, 3), "\x88\x13\x01"sv);
  EXPECT_EQ(all[1].number, rec::kContinue);
  EXPECT_EQ(all[1].data.size(), 1u + 2u * (5000u - 4106u));
  EXPECT_EQ(all[1].data[0], '\x01');
  auto [back, consumed] = readFrom(bytes);
  EXPECT_EQ(entries(back), entries(sst));
}

TEST(SSTWriteTest, ReadsBackWhatItWritesForManyRecordSizes) {
  CSST sst;
  sst.Add(u"");
  for (size_t n : {1u, 2u, 3u, 7u, 20u, 33u, 100u})
    sst.Add(std::u16string(n, char16_t(u'a' + n % 26)));
  sst.Add(u"");  // a second add finds the first: one empty entry
  sst.Add(u"\U0001F600 \u00E9");
  // 8 is the smallest limit that works: the SST then holds nothing but its counts.
  for (uint16_t length : {8, 9, 10, 11, 12, 13, 17, 64, 8224}) {
    SCOPED_TRACE(length);
    std::string bytes = writtenBytes(sst, length);
    for (const Record& record : records(bytes)) EXPECT_LE(record.data.size(), length);
    auto [back, consumed] = readFrom(bytes);
    EXPECT_EQ(entries(back), entries(sst));
    EXPECT_EQ(back.totalReferences(), sst.totalReferences());
    EXPECT_EQ(consumed, bytes.size());
  }
}

// Every truncation and every single-byte change of a table reads without reading outside the
// stream (the sanitizer build checks) and without more strings than the bytes can hold.
TEST(SSTReadTest, SurvivesDamagedTables) {
  CSST sst;
  for (size_t n : {0u, 1u, 5u, 9u, 30u}) sst.Add(std::u16string(n, u'q'));
  // The limit of 16 splits even these short texts, so the damage below also hits CONTINUE headers
  // and repeated option bytes.
  std::string bytes = writtenBytes(sst, 16);
  // Runs from an empty stream to the whole, undamaged one.
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    auto [table, consumed] = readFrom(bytes.substr(0, cut));
    EXPECT_LE(table.size(), sst.size());
    EXPECT_LE(consumed, cut);
  }
  for (size_t at = 0; at < bytes.size(); ++at) {
    // Among these, 0x0C turns on runs and phonetic data when it lands on an option byte, and 0x3C
    // is the low byte of CONTINUE's number.
    for (uint8_t value : {0x00, 0x01, 0x0C, 0x3C, 0x7F, 0xFF}) {
      std::string damaged = bytes;
      damaged[at] = char(value);
      auto [table, consumed] = readFrom(damaged);
      // A string takes at least its 3-byte header, so more entries than a third of the bytes would
      // have been made up.
      EXPECT_LE(table.size() * 3, damaged.size());
      EXPECT_LE(consumed, damaged.size());
    }
  }
}

TEST(SSTWriteTest, RefusesWhatCannotBeWritten) {
  CSST sst;
  // A valid string comes first, so the check of the position at the end shows that lengths are
  // tested before any output.
  sst.Add(u"fine");
  // One more than a 16-bit length can hold.
  sst.Add(std::u16string(65536, u'x'));
  RecordStream stream;
  try {
    writeSST(stream, sst);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), E_INVALIDARG);
    EXPECT_NE(std::string(e.what()).find("\"xxxxxxxxxxxxxxxxxxxx...\" has 65536 characters"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(stream.tell(), 0u);  // nothing written

  CSST small;
  // Even an empty table needs 8 bytes for its counts.
  EXPECT_THROW(writeSST(stream, small, 7), Error);
}

}  // namespace
}  // namespace kelda::biff
