// The record primitives: headers, the self-check of declared lengths, and the
// CONTINUE splitter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kelda/biff/writer/continued_record.h"
#include "kelda/biff/writer/record_stream.h"
#include "kelda/platform/automation/error.h"
#include "tests/writer/written.h"

namespace kelda::test {
namespace {

using biff::ContinuedRecord;
using biff::RecordStream;
using biff::RecordWriter;

TEST(RecordStream, WritesHeaderThenFields) {
  RecordStream out;
  out.record(0x0042, 2, [](RecordWriter& r) { r.u16(1200); });
  out.emptyRecord(0x000A);
  EXPECT_EQ(out.bytes(), bytes({
                             0x42, 0x00,  // CODEPAGE
                             0x02, 0x00,  // length 2
                             0xB0, 0x04,  // 1200
                             0x0A, 0x00,  // EOF
                             0x00, 0x00,  // length 0
                         }));
}

TEST(RecordStream, FieldsThatDisagreeWithTheDeclaredLengthAreCaughtAtOnce) {
  // Both cases write two 16-bit fields, 4 bytes in all: 2 too many for a declared 2, and 2 too few
  // for a declared 6.
  struct Case {
    const char* name;
    size_t declared;
    int fields;  // 16-bit fields written
  } cases[] = {{"more than declared", 2, 2}, {"fewer than declared", 6, 2}};
  for (const auto& c : cases) {
    RecordStream out;
    try {
      out.record(0x0031, c.declared, [&](RecordWriter& r) {
        for (int i = 0; i < c.fields; ++i) r.u16(7);
      });
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), E_UNEXPECTED) << c.name;
      // The message has to name the record type in hex, so that a failure points to the record
      // that was declared wrongly.
      EXPECT_NE(std::string(e.what()).find("0x0031"), std::string::npos) << e.what();
    }
    // The bound is the four header bytes plus the declared data, so 6 bytes in the first case: the
    // surplus field must be refused before it reaches the stream.
    EXPECT_LE(out.bytes().size(), 4 + c.declared) << c.name << ": wrote past the record";
  }
}

TEST(RecordStream, RefusesARecordLongerThanAnyRecordHolds) {
  RecordStream out;
  EXPECT_THROW(out.record(0x00FC, biff::kMaxRecordData + 1, [](RecordWriter&) {}), Error);
}

// The stream grows from nothing to megabytes (into huge pages) in many steps, with no room
// reserved, held whole or spilled a small window at a time: every byte written stays where
// it was, the patched lengths land in place (in the window or among the spilled bytes), and
// a CONTINUE group may cross any number of windows.
TEST(RecordStream, KeepsEveryByteWhileItGrowsOrSpills) {
  for (bool spilling : {false, true}) {
    SCOPED_TRACE(spilling ? "spilled" : "held");
    std::string spilled;
    // Stands in for the output file. A call either continues at the end (at equals the size) or
    // overwrites earlier bytes, as a late patch does; a position beyond the end would leave a gap
    // and fails.
    auto spill = [&](uint64_t at, std::string_view bytes) {
      ASSERT_LE(at, spilled.size());
      spilled.resize(std::max<size_t>(spilled.size(), at + bytes.size()));
      spilled.replace(at, bytes.size(), bytes);
    };
    // The window of 9000 bytes has room for one full record, 8224 data bytes and a 4-byte header.
    RecordStream out = spilling ? RecordStream(9000, spill) : RecordStream();
    std::string expected;
    std::vector<size_t> lengthsAt;
    for (uint32_t i = 0; i < 400000; ++i) {
      // Lengths run from 0 to 22, so record ends fall at shifting offsets and the high length byte
      // is 0, as the expected header assumes. For i = 1 the type is 0x1EEF, with one data byte of
      // 0x01.
      const uint16_t type = uint16_t(i * 7919), length = uint16_t(i % 23);
      out.record(type, length, [&](RecordWriter& r) { r.fill(uint8_t(i), length); });
      expected +=
          std::string{char(type), char(type >> 8), char(length), 0} + std::string(length, char(i));
      if (i % 50000 == 0) {
        // openHeader returns the stream offset of the length field. At i = 0 the empty record
        // fills bytes 0 to 3, the new header starts at 4 and the offset is 6. The length 3 in the
        // expected text is overwritten by the patch below.
        lengthsAt.push_back(out.openHeader(0x003C));
        out.append("abc", 3);
        expected += std::string{0x3C, 0, 3, 0} + "abc";
      }
    }
    {
      ContinuedRecord group(out, 0x00EB);
      std::string data(30000, '\x5A');
      group.bytes(data.data(), data.size());
      group.close();
      // 30000 bytes make four records: three of 8224 and one of 5328. The first has the group's
      // own type, the others are CONTINUE (0x3C).
      for (size_t done = 0; done < data.size(); done += 8224) {
        const size_t n = std::min<size_t>(8224, data.size() - done);
        expected +=
            std::string{char(done ? 0x3C : 0xEB), 0, char(n), char(n >> 8)} + data.substr(done, n);
      }
    }
    for (size_t at : lengthsAt) {
      out.patch16(at, 0xBEEF);
      expected[at] = '\xEF';
      expected[at + 1] = '\xBE';
    }
    out.patch32(expected.size() - 4, 0x01020304);  // the last record's last bytes
    expected.replace(expected.size() - 4, 4, "\x04\x03\x02\x01");
    // Records average about 15 bytes with their header, so 400000 of them come to some 6 MB.
    ASSERT_GT(expected.size(), size_t{4} << 20);
    EXPECT_EQ(out.tell(), expected.size());
    EXPECT_EQ(out.spilled() > 0, spilling);
    EXPECT_LE(out.bytes().size(), spilling ? 9000u : expected.size());
    // Compared inside EXPECT_TRUE because a failing EXPECT_EQ would print both strings, megabytes
    // each.
    EXPECT_TRUE(spilled + std::string(out.bytes()) == expected);
    if (!spilling) {
      EXPECT_TRUE(out.take() == expected);
    }
  }
}

TEST(ContinuedRecord, CutsLongDataIntoFullRecordsAndARest) {
  RecordStream out;
  std::string data(20000, '\x5A');
  ContinuedRecord group(out, 0x00EB);
  group.bytes(data.data(), data.size());
  group.close();
  auto recs = recordsOf(out.bytes());
  // The indexing below needs exactly this count, so a wrong one ends the test here.
  ASSERT_EQ(recs.size(), 3u);
  EXPECT_EQ(recs[0].type, 0x00EB);
  EXPECT_EQ(recs[0].data.size(), 8224u);
  EXPECT_EQ(recs[1].type, 0x003C);
  EXPECT_EQ(recs[1].data.size(), 8224u);
  EXPECT_EQ(recs[2].type, 0x003C);
  EXPECT_EQ(recs[2].data.size(), 20000u - 2 * 8224);
}

TEST(ContinuedRecord, TextIsCutBetweenUnitsAndTheRestStartsWithTheOptionByte) {
  RecordStream out;
  ContinuedRecord sst(out, 0x00FC);
  std::string filler(8221, '\0');
  sst.bytes(filler.data(), filler.size());  // 3 bytes left: one unit fits
  // 'a' takes two of the three bytes. The last byte cannot hold half a unit, so 'b' opens the
  // CONTINUE record after a fresh option byte.
  sst.chars(u"abc");
  sst.close();
  auto recs = recordsOf(out.bytes());
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].data.size(), 8223u);  // the odd byte left over stays empty
  EXPECT_EQ(recs[0].data.substr(8221), bytes({'a', 0x00}));
  EXPECT_EQ(recs[1].data, bytes({
                              0x01,       // option byte: UTF-16
                              'b', 0x00,  // b
                              'c', 0x00,  // c
                          }));
}

TEST(ContinuedRecord, KeepTogetherMovesAStringHeaderToTheNextRecord) {
  RecordStream out;
  ContinuedRecord sst(out, 0x00FC);
  std::string filler(8221, '\0');
  sst.bytes(filler.data(), filler.size());
  // The 3-byte header would just fill the 3 bytes left, yet the move is expected. Because count,
  // option byte and text then start in one record, no second option byte appears, and that record
  // holds 2 + 1 + 4 = 7 bytes.
  sst.keepTogether(3);
  sst.u16(2);
  sst.u8(1);
  sst.chars(u"xy");
  sst.close();
  auto recs = recordsOf(out.bytes());
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].data.size(), 8221u);
  EXPECT_EQ(recs[1].data, bytes({
                              0x02, 0x00,  // cch 2
                              0x01,        // UTF-16
                              'x', 0x00,   // x
                              'y', 0x00,   // y
                          }));
}

}  // namespace
}  // namespace kelda::test
