// 8-bit code pages <-> UTF-16.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "kelda/platform/codepage/codepage.h"

namespace kelda::codepage {
namespace {

using namespace std::literals;

// Converts literal byte strings and UTF-16 text with decode and encode, in both directions and for
// each kind of page, single-byte and double-byte, with the page number passed on every call.
// Literal pairs pin down particular mappings, while the round-trip sweep checks that the two
// functions agree with each other. Later tests cover input without a mapping, page numbers that
// aren't supported, and tables used from several threads at once. The default page is process-wide
// state, so the test that changes it also puts it back.
const uint32_t kRequiredPages[] = {874,  932,  936,  949,  950,  1250,  1251, 1252, 1253,
                                   1254, 1255, 1256, 1257, 1258, 10000, 437,  850};

TEST(CodePageTest, AsciiIsItselfInEveryPage) {
  std::string ascii;
  for (int b = 0; b < 0x80; ++b) ascii.push_back(char(b));
  // Widening char by char is correct because the bytes stay below 0x80; from 0x80 up a signed char
  // would turn negative and widen to 0xFFxx.
  std::u16string expected(ascii.begin(), ascii.end());
  for (uint32_t page : kRequiredPages) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(isSupported(page));
    EXPECT_EQ(decode(ascii, page), expected);
    EXPECT_EQ(encode(expected, page), ascii);
  }
}

TEST(CodePageTest, ConvertsTextBothWays) {
  struct Case {
    uint32_t page;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {1252, "caf\xE9 \x80 \x9F", u"café € Ÿ"},
      {1250, "\x8A\xE8", u"Šč"},
      {1251, "\xCF\xF0\xE8", u"При"},
      {1253, "\xE1\xE2", u"αβ"},
      {1255, "\xF9\xEC", u"של"},
      {1258, "e\xCC", u"e\u0300"},  // a combining mark stays a separate character
      {874, "\xA1", u"ก"},
      {10000, "\x8E\xA5", u"é•"},
      {437, "\x82\xB0\xE1", u"é░ß"},
      {850, "\x82\xD0", u"éð"},
      {932, "\x93\xFA\x96\x7B a \xB1", u"日本 a ｱ"},  // a trail byte below 0x80; half-width kana
      {936, "\xD6\xD0\xCE\xC4", u"中文"},
      {949, "\xC7\xD1\xB1\xDB", u"한글"},
      {950, "\xA4\xA4\xA4\xE5", u"中文"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(decode(c.bytes, c.page), c.text);
    EXPECT_EQ(encode(c.text, c.page), c.bytes);
  }
}

TEST(CodePageTest, EveryDefinedByteOfASingleBytePageRoundTrips) {
  for (uint32_t page : {1250u, 1251u, 1252u, 1253u, 1254u, 1256u, 1257u, 10000u, 437u, 850u}) {
    SCOPED_TRACE(page);
    for (int b = 0x80; b < 0x100; ++b) {
      std::string byte(1, char(b));
      std::u16string text = decode(byte, page);
      ASSERT_EQ(text.size(), 1u);
      // U+FFFD marks a byte the page leaves undefined, such as 0x81 in 1252. It can't round-trip,
      // because encoding U+FFFD doesn't give that byte back.
      if (text[0] != u'\uFFFD') {
        EXPECT_EQ(encode(text, page), byte) << b;
      }
    }
  }
}

TEST(CodePageTest, UnmappableBecomesReplacementOrQuestionMark) {
  EXPECT_EQ(decode("a\x81z", 1252), u"a\uFFFDz");
  EXPECT_EQ(encode(u"a\u4E00z", 1252), "a?z");
  EXPECT_EQ(encode(u"\U0001F600", 1252), "?");  // one '?' for a surrogate pair
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape before it.
  EXPECT_EQ(encode(u"a\xD800"
                   "b"s,
                   1252),
            "a?b");  // an unpaired surrogate
  // One question mark each for é, which 932 lacks, for the whole surrogate pair and for the lone
  // surrogate.
  EXPECT_EQ(encode(u"x\u00E9\U0001F600\xD800", 932), "x???");
  EXPECT_EQ(decode("\x93", 932), u"\uFFFD");  // a lead byte without its trail
  // 0xFF doesn't act as a lead byte here, so the b after it survives instead of being consumed as
  // a trail byte.
  EXPECT_EQ(decode("a\xFF"
                   "b",
                   936),
            u"a\uFFFDb");
  EXPECT_EQ(encode(u"中\u0E01", 936), "\xD6\xD0?");  // no Thai in GBK
}

TEST(CodePageTest, UnsupportedPagesConvertAs1252) {
  // 1200 is the Windows number for UTF-16 itself, not an 8-bit page.
  EXPECT_FALSE(isSupported(1200));
  EXPECT_FALSE(isSupported(0));
  EXPECT_EQ(decode("\xE9", 12345), u"é");
  EXPECT_EQ(encode(u"é", 12345), "\xE9");
}

TEST(CodePageTest, DoubleBytePagesAreKnown) {
  for (uint32_t page : {932u, 936u, 949u, 950u, 1361u}) EXPECT_TRUE(isDoubleByte(page)) << page;
  EXPECT_FALSE(isDoubleByte(1252));
  EXPECT_FALSE(isDoubleByte(4));
}

TEST(CodePageTest, DefaultPageIsAProcessSetting) {
  // Holds only while nothing earlier in the process has changed the default.
  EXPECT_EQ(defaultCodePage(), 1252u);
  EXPECT_FALSE(setDefaultCodePage(1200));
  EXPECT_EQ(defaultCodePage(), 1252u);
  EXPECT_TRUE(setDefaultCodePage(932));
  // A new thread must see 932 too, which a thread-local setting would fail.
  std::thread([] { EXPECT_EQ(defaultCodePage(), 932u); }).join();
  EXPECT_TRUE(setDefaultCodePage(1252));
}

TEST(CodePageTest, ThreadsBuildAndShareTablesSafely) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so elements never move, and each thread writes only its own
  // element without a lock.
  std::vector<std::u16string> results(8);
  for (size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back(
        [&results, i] { results[i] = decode("\xC0\xE0", 1257) + decode("\xB0\xA1", 949); });
  }
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, results[0]);
  EXPECT_EQ(results[0], u"Ąą가");
}

}  // namespace
}  // namespace kelda::codepage
