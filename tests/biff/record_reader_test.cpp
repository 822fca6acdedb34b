// The record reader: headers, peek and next at the ends of the stream, and the reads that go
// on from a record into its CONTINUE records.
#include <gtest/gtest.h>

#include <functional>

#include "kelda/biff/record_reader.h"
#include "tests/support/record_builder.h"

namespace kelda::biff {
namespace {

using test::RecordBuilder;

// The span only borrows the string's bytes, so each test keeps its string in a local that outlives
// the reader.
std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(RecordReaderTest, WalksRecordsAndStopsAtTheEnd) {
  // The first record takes 6 bytes (4 of header, 2 of data) and the second is a bare 4-byte
  // header, which leaves the "x" as a lone byte at offset 10.
  const std::string s = RecordBuilder().record(0x0042, {0xB0, 0x04}).record(0x000A, {}).str() + "x";
  Diagnostics d;
  RecordReader in(bytesOf(s), 6, &d);
  EXPECT_EQ(in.peekNumber(), 0x0042);
  Record r = in.next();
  EXPECT_EQ(r.number, 0x0042);
  EXPECT_EQ(r.offset, 0u);
  EXPECT_EQ(r.u16(0), 1200);
  EXPECT_EQ(in.tell(), 6u);
  EXPECT_EQ(in.next().number, 0x000A);
  EXPECT_TRUE(in.atEnd());  // one byte left: no header
  EXPECT_EQ(in.peekNumber(), -1);
  // Reading at the end gives an empty record numbered 0 and moves past the stray byte, without a
  // diagnostic.
  r = in.next();
  EXPECT_EQ(r.number, 0);
  EXPECT_EQ(r.size(), 0u);
  EXPECT_EQ(in.tell(), s.size());
  in.seek(1000);
  EXPECT_EQ(in.tell(), s.size());
  EXPECT_TRUE(d.empty());
}

TEST(RecordReaderTest, ARecordCutByTheEndGivesWhatIsThereAndSaysSo) {
  const std::string s = RecordBuilder().header(0x00FD, 10).zeros(3).str();
  Diagnostics d;
  RecordReader in(bytesOf(s), 6, &d, "Book");
  const Record r = in.next();
  // length keeps what the header declares, while size() tells how many bytes are really there;
  // code that reads fields has to go by size().
  EXPECT_EQ(r.length, 10);
  EXPECT_EQ(r.size(), 3u);
  ASSERT_EQ(d.total(), 1u);
  EXPECT_EQ(d.items()[0].stream, "Book");
  EXPECT_EQ(d.items()[0].recordName, "LABELSST");
  EXPECT_EQ(d.items()[0].found, "declares 10 bytes, the stream ends after 3");
}

TEST(RecordReaderTest, ContinuedDataReadsFieldsSplitBetweenRecords) {
  RecordBuilder b;
  b.begin(0x00FC).u8(0x34).end();  // a u16 split after its first byte
  b.begin(0x003C).u8(0x12).u32(0xA1B2C3D4).bytes("ab").end();
  b.begin(0x003C).bytes("cd").end();
  b.record(0x000A, {});
  const std::string s = b.str();
  RecordReader in(bytesOf(s), 6);
  ContinuedData d(in, in.next());
  // The sum covers 1 byte in the SST, 1 + 4 + 2 in the first CONTINUE and 2 in the second. It
  // stops at 0x000A, which is no CONTINUE.
  EXPECT_EQ(d.bytesAhead(), 1u + 7u + 2u);
  EXPECT_EQ(d.u16(), 0x1234);
  EXPECT_EQ(d.u32(), 0xA1B2C3D4u);
  std::vector<uint8_t> joined;
  // A record header lies between "ab" and "cd", so no single stretch of the stream holds all four
  // bytes; joined gives them a place to be gathered.
  auto four = d.bytes(4, joined);
  EXPECT_EQ(std::string(four.begin(), four.end()), "abcd");
  EXPECT_EQ(in.peekNumber(), 0x000A);  // both CONTINUE records consumed
  EXPECT_EQ(d.u8(), 0);                // past the last one
  EXPECT_FALSE(d.skip(1));
  EXPECT_EQ(in.peekNumber(), 0x000A);  // EOF is left for the caller
}

TEST(RecordReaderTest, CharactersGoOnAfterAnOptionByteInEachContinue) {
  struct Case {
    const char* what;
    std::function<void(RecordBuilder&)> continues;
    size_t count;
    std::u16string text;
    bool whole;
  } cases[] = {
      {"compressed, then 16-bit",
       [](RecordBuilder& b) { b.begin(0x003C).u8(1).utf16(u"\u00e9\u4e00").end(); }, 4,
       u"ab\u00e9\u4e00", true},
      {"an empty CONTINUE between",
       [](RecordBuilder& b) {
         // An empty CONTINUE has no option byte to read, so the width must come from the next one.
         b.begin(0x003C).end();
         b.begin(0x003C).u8(0).bytes("cd").end();
       },
       4, u"abcd", true},
      {"the records end first", [](RecordBuilder& b) { b.begin(0x003C).u8(0).bytes("c").end(); }, 4,
       u"abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordBuilder b;
    b.begin(0x0207).bytes("ab").end();
    c.continues(b);
    b.record(0x000A, {});
    const std::string s = b.str();
    RecordReader in(bytesOf(s), 6);
    ContinuedData d(in, in.next());
    std::u16string text;
    // The count includes the "ab" of the first record, whose width is the false passed here. When
    // the records run out, the result is false but the text keeps the characters found.
    EXPECT_EQ(d.chars(text, c.count, false), c.whole);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(in.peekNumber(), 0x000A);
  }
}

}  // namespace
}  // namespace kelda::biff
