// Hyperlinks (HLINK with its monikers and tool tip) and comments (BIFF8 notes with
// their text boxes, BIFF2-BIFF7 NOTE records) read from small streams, intact and
// damaged.
#include <gtest/gtest.h>

#include <string>

#include "tests/reader/sheet_fixture.h"

namespace kelda::test {
namespace {

constexpr uint8_t kUrlMoniker[] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                   0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr uint8_t kFileMoniker[] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint8_t kItemMoniker[] = {0x04, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

std::string_view id(const uint8_t (&bytes)[16]) {
  return {reinterpret_cast<const char*>(bytes), 16};
}

// A hyperlink string: the unit count with the null, the units, the null.
void linkString(RecordBuilder& b, std::u16string_view text) {
  b.u32(uint32_t(text.size() + 1)).utf16(text).u16(0);
}

// HLINK over B3:C4 up to the flags; the parts follow.
RecordBuilder& hlink(RecordBuilder& b, uint32_t flags) {
  return b.begin(0x01B8).u16(2).u16(3).u16(1).u16(2).zeros(16).u32(2).u32(flags);
}

void url(RecordBuilder& b, std::u16string_view address, bool tail = false) {
  b.bytes(id(kUrlMoniker))
      .u32(uint32_t(2 * (address.size() + 1) + (tail ? 24 : 0)))
      .utf16(address)
      .u16(0);
  if (tail) b.zeros(24);
}

void fileMoniker(RecordBuilder& b, std::string_view path8, std::u16string_view unicode) {
  b.bytes(id(kFileMoniker)).u16(0).u32(uint32_t(path8.size() + 1)).bytes(path8).u8(0);
  b.u16(0xFFFF).u16(0xDEAD).zeros(20);
  if (unicode.empty()) {
    b.u32(0);
  } else {
    b.u32(uint32_t(6 + 2 * unicode.size())).u32(uint32_t(2 * unicode.size())).u16(3).utf16(unicode);
  }
}

HyperlinkFields readOne(RecordBuilder& b) {
  b.eof();
  SheetRead r(b);
  EXPECT_EQ(r.sheet().hyperlinks().size(), 1u);
  return r.sheet().hyperlinks().size() ? r.sheet().hyperlinks().at(0)->fields() : HyperlinkFields{};
}

// ---- hyperlinks ----

TEST(HyperlinkRecords, TargetKinds) {
  struct Case {
    const char* what;
    uint32_t flags;
    void (*parts)(RecordBuilder&);
    uint8_t type;
    std::u16string address, subAddress, text;
  } cases[] = {
      {"web link with text", 0x17,
       [](RecordBuilder& b) {
         linkString(b, u"Kelda");
         url(b, u"http://x.org/");
       },
       xlHyperlinkURL, u"http://x.org/", u"", u"Kelda"},
      {"with the URL tail and a location", 0x1F,
       [](RecordBuilder& b) {
         linkString(b, u"T");
         url(b, u"http://x.org/", true);
         linkString(b, u"top");
       },
       xlHyperlinkURL, u"http://x.org/", u"top", u"T"},
      {"relative link", 0x15,
       [](RecordBuilder& b) {
         linkString(b, u"rel");
         url(b, u"..\\data\\b.xls");
       },
       xlHyperlinkFile, u"..\\data\\b.xls", u"", u"rel"},
      {"file, 8-bit path", 0x03,
       [](RecordBuilder& b) { fileMoniker(b, "c:\\nodir\\nofile.txt", u""); }, xlHyperlinkFile,
       u"c:\\nodir\\nofile.txt", u"", u""},
      {"file, Unicode path", 0x0B,
       [](RecordBuilder& b) {
         fileMoniker(b, "TQYMZX~K.XLS", u"Long name.xls");
         linkString(b, u"Sheet1!A1");
       },
       xlHyperlinkFile, u"Long name.xls", u"Sheet1!A1", u""},
      {"UNC path", 0x103, [](RecordBuilder& b) { linkString(b, u"\\\\srv\\share\\a.xls"); },
       xlHyperlinkUNC, u"\\\\srv\\share\\a.xls", u"", u""},
      {"place in the workbook", 0x08, [](RecordBuilder& b) { linkString(b, u"'Data'!B2"); },
       xlHyperlinkWorkbook, u"", u"'Data'!B2", u""},
      {"place with text", 0x1C,
       [](RecordBuilder& b) {
         linkString(b, u"go");
         linkString(b, u"C3");
       },
       xlHyperlinkWorkbook, u"", u"C3", u"go"},
      {"unknown moniker: the location cannot be found", 0x1B,
       [](RecordBuilder& b) {
         linkString(b, u"odd");
         b.bytes(id(kItemMoniker)).zeros(12);
         linkString(b, u"X");
       },
       xlHyperlinkNone, u"", u"", u"odd"},
      {"URL moniker with a GUID", 0x29,
       [](RecordBuilder& b) {
         url(b, u"http://x.org/");
         linkString(b, u"L");
         b.zeros(16);
       },
       xlHyperlinkNone, u"", u"L", u""},
      {"string moniker that is not absolute", 0x109,
       [](RecordBuilder& b) {
         linkString(b, u"\\\\srv\\a");
         linkString(b, u"L");
       },
       xlHyperlinkNone, u"", u"L", u""},
  };
  for (const auto& c : cases) {
    RecordBuilder b = sheetStream(6);
    hlink(b, c.flags);
    c.parts(b);
    b.end();
    HyperlinkFields h = readOne(b);
    EXPECT_EQ(h.type, c.type) << c.what;
    EXPECT_EQ(h.address, c.address) << c.what;
    EXPECT_EQ(h.subAddress, c.subAddress) << c.what;
    EXPECT_EQ(h.textToDisplay, c.text) << c.what;
    EXPECT_EQ(h.firstRow, 2) << c.what;
    EXPECT_EQ(h.lastRow, 3) << c.what;
    EXPECT_EQ(h.firstCol, 1) << c.what;
    EXPECT_EQ(h.lastCol, 2) << c.what;
  }
}

TEST(HyperlinkRecords, FrameAndToolTip) {
  RecordBuilder b = sheetStream(6);
  hlink(b, 0x97);
  linkString(b, u"text");
  linkString(b, u"_blank");
  url(b, u"http://x.org/");
  b.end();
  b.begin(0x0800)
      .u16(0x0800)
      .u16(2)
      .u16(3)
      .u16(1)
      .u16(2)
      .utf16(u"the tip")
      .u16(0)
      .utf16(u"junk")
      .end();
  b.begin(0x0203).u16(0).u16(0).u16(15).f64(1).end();
  b.eof();
  SheetRead r(b);
  ASSERT_EQ(r.sheet().hyperlinks().size(), 1u);
  const HyperlinkFields& h = r.sheet().hyperlinks().at(0)->fields();
  EXPECT_EQ(h.targetFrame, u"_blank");
  EXPECT_EQ(h.screenTip, u"the tip");
  EXPECT_TRUE(r.sheet().cells().store().contains(0, 0));
}

TEST(HyperlinkRecords, TheRecordAfterALinkWithoutTipIsLeftForTheDriver) {
  RecordBuilder b = sheetStream(6);
  hlink(b, 0x08);
  linkString(b, u"A1");
  b.end();
  hlink(b, 0x08);
  linkString(b, u"A2");
  b.end().eof();
  SheetRead r(b);
  ASSERT_EQ(r.sheet().hyperlinks().size(), 2u);
  EXPECT_EQ(r.sheet().hyperlinks().at(1)->fields().subAddress, u"A2");
  EXPECT_EQ(r.sheet().hyperlinks().at(0)->fields().screenTip, u"");
}

TEST(HyperlinkRecords, CountsBeyondTheRecordAreCutAtItsEnd) {
  struct Case {
    const char* what;
    uint32_t flags;
    void (*parts)(RecordBuilder&);
    std::u16string text, address;
  } cases[] = {
      {"display name count of 4 billion", 0x17,
       [](RecordBuilder& b) { b.u32(0xFFFFFFFF).utf16(u"abc"); }, u"abc", u""},
      {"string without its null", 0x14, [](RecordBuilder& b) { b.u32(3).utf16(u"ab"); }, u"ab",
       u""},
      {"URL byte count past the end", 0x03,
       [](RecordBuilder& b) { b.bytes(id(kUrlMoniker)).u32(0x7FFFFFFF).utf16(u"http://a"); }, u"",
       u"http://a"},
      {"file moniker cut inside its middle", 0x03,
       [](RecordBuilder& b) {
         b.bytes(id(kFileMoniker)).u16(0).u32(4).bytes("a.x").u8(0).u16(0xFFFF);
       },
       u"", u"a.x"},
      {"Unicode path longer than the record", 0x03,
       [](RecordBuilder& b) {
         b.bytes(id(kFileMoniker)).u16(0).u32(2).bytes("a").u8(0).u16(0xFFFF).u16(0xDEAD).zeros(20);
         b.u32(1000).u32(994).u16(3).utf16(u"xyz");
       },
       u"", u"xyz"},
      {"class id cut short", 0x01,
       [](RecordBuilder& b) {
         b.bytes({0xE0, 0xC9});
       },
       u"", u""},
  };
  for (const auto& c : cases) {
    RecordBuilder b = sheetStream(6);
    hlink(b, c.flags);
    c.parts(b);
    b.end();
    HyperlinkFields h = readOne(b);
    EXPECT_EQ(h.textToDisplay, c.text) << c.what;
    EXPECT_EQ(h.address, c.address) << c.what;
    EXPECT_EQ(h.subAddress, u"") << c.what;
  }
}

// ---- BIFF8 comments ----

// The OBJ of a note with this object id, its text box drawing and TXO, the text in
// the CONTINUE records given (compressed or 16-bit) and the formatting runs.
void note8(RecordBuilder& b, uint16_t objectId,
           std::initializer_list<std::pair<std::u16string, bool>> parts) {
  b.begin(0x005D).u16(0x0015).u16(18).u16(0x0019).u16(objectId).u16(0x4011).zeros(12);
  b.u16(0x000D).u16(22).zeros(22).u16(0).u16(0).end();
  b.begin(0x00EC).u16(0x0000).u16(0xF00D).u32(0).end();
  size_t length = 0;
  for (const auto& [text, compressed] : parts) length += text.size();
  b.begin(0x01B6).u16(0x0212).zeros(8).u16(uint16_t(length)).u16(16).zeros(4).end();
  for (const auto& [text, compressed] : parts) b.begin(0x003C).chars(text, compressed).end();
  if (length) b.begin(0x003C).zeros(16).end();
}

void noteRecord8(RecordBuilder& b, uint16_t row, uint16_t col, uint16_t objectId,
                 uint16_t flags = 0) {
  b.begin(0x001C).u16(row).u16(col).u16(flags).u16(objectId).string16(u"Ann", true).u8(0).end();
}

void number(RecordBuilder& b, uint16_t row, uint16_t col) {
  b.begin(0x0203).u16(row).u16(col).u16(15).f64(1).end();
}

TEST(CommentRecords, Biff8NotesArePlacedByTheirObjectIds) {
  RecordBuilder b = sheetStream(6);
  note8(b, 1, {{u"first ", true}, {u"\u00e9t\u00e9 \u4e00", false}});
  note8(b, 2, {{u"second", true}});
  noteRecord8(b, 7, 0x0103, 2);  // column 3: the low 8 bits
  noteRecord8(b, 4, 2, 1);
  noteRecord8(b, 9, 9, 5);  // no such note
  number(b, 0, 0);
  b.eof();
  SheetRead r(b);
  const CComments& c = r.sheet().comments();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c.at(0)->Text(), u"first \u00e9t\u00e9 \u4e00");
  EXPECT_EQ(c.at(0)->Row(), 4);
  EXPECT_EQ(c.at(0)->Col(), 2);
  EXPECT_EQ(c.at(0)->objectId(), 1);
  EXPECT_EQ(c.at(1)->Text(), u"second");
  EXPECT_EQ(c.at(1)->Row(), 7);
  EXPECT_EQ(c.at(1)->Col(), 3);
  EXPECT_TRUE(r.sheet().cells().store().contains(0, 0));
}

// Bit 1 of a NOTE's flags shows the comment at all times; the other bits say nothing of it.
TEST(CommentRecords, Biff8NoteFlagsSayWhetherTheCommentIsShown) {
  const struct {
    uint16_t flags;
    bool shown;
  } cases[] = {{0x0000, false}, {0x0002, true}, {0xFFFD, false}, {0x0102, true}};
  for (const auto& c : cases) {
    RecordBuilder b = sheetStream(6);
    note8(b, 1, {{u"x", true}});
    noteRecord8(b, 3, 4, 1, c.flags);
    b.eof();
    SheetRead r(b);
    ASSERT_EQ(r.sheet().comments().size(), 1u);
    EXPECT_EQ(r.sheet().comments().at(0)->visible(), c.shown) << c.flags;
    EXPECT_EQ(r.sheet().comments().at(0)->author(), u"Ann");
  }
}

TEST(CommentRecords, AnEmptyNoteLeavesTheNextRecordToTheDriver) {
  RecordBuilder b = sheetStream(6);
  note8(b, 3, {});
  number(b, 1, 1);
  noteRecord8(b, 2, 2, 3);
  b.eof();
  SheetRead r(b);
  ASSERT_EQ(r.sheet().comments().size(), 1u);
  EXPECT_EQ(r.sheet().comments().at(0)->Text(), u"");
  EXPECT_EQ(r.sheet().comments().at(0)->Row(), 2);
  EXPECT_TRUE(r.sheet().cells().store().contains(1, 1));
}

// The OBJ of note 1 alone: its common data and an empty note structure.
void noteObject(RecordBuilder& b) {
  b.begin(0x005D).u16(0x0015).u16(18).u16(0x0019).u16(1).zeros(14);  // common object data
  b.u16(0x000D).u16(22).zeros(22).end();                             // note structure
}

TEST(CommentRecords, ADamagedNoteEndsWhereItsRecordsStop) {
  struct Case {
    const char* what;
    void (*build)(RecordBuilder&);
    std::u16string text;
  } cases[] = {
      {"a cell where the drawing should be", [](RecordBuilder& b) { noteObject(b); }, u""},
      {"a cell where the TXO should be",
       [](RecordBuilder& b) {
         noteObject(b);
         b.begin(0x00EC).zeros(8).end();
       },
       u""},
      {"the text claims more than its CONTINUE records hold",
       [](RecordBuilder& b) {
         noteObject(b);
         b.begin(0x00EC).zeros(8).end();
         b.begin(0x01B6).zeros(10).u16(500).zeros(6).end();
         b.begin(0x003C).chars(u"cut", true).end();
       },
       u"cut"},
      {"the drawing of the box in a CONTINUE",
       [](RecordBuilder& b) {
         noteObject(b);
         b.begin(0x003C).zeros(8).end();
         b.begin(0x01B6).zeros(10).u16(2).zeros(6).end();
         b.begin(0x003C).chars(u"ok", true).end();
         b.begin(0x003C).zeros(16).end();
       },
       u"ok"},
      {"sub-record lengths past the record",
       [](RecordBuilder& b) { b.begin(0x005D).u16(0x0015).u16(0xFFFF).u16(0x0019).u16(1).end(); },
       u"(none)"},
  };
  for (const auto& c : cases) {
    RecordBuilder b = sheetStream(6);
    c.build(b);
    number(b, 5, 5);
    noteRecord8(b, 1, 1, 1);
    b.eof();
    SheetRead r(b);
    EXPECT_TRUE(r.sheet().cells().store().contains(5, 5)) << c.what;
    if (c.text == u"(none)") {
      EXPECT_EQ(r.sheet().comments().size(), 0u) << c.what;
      continue;
    }
    ASSERT_EQ(r.sheet().comments().size(), 1u) << c.what;
    EXPECT_EQ(r.sheet().comments().at(0)->Text(), c.text) << c.what;
    EXPECT_EQ(r.sheet().comments().at(0)->Row(), 1) << c.what;
  }
}

TEST(CommentRecords, ObjectsOtherThanNotesMakeNoComment) {
  RecordBuilder b = sheetStream(6);
  b.begin(0x005D)
      .u16(0x0015)
      .u16(18)
      .u16(0x0008)
      .u16(4)
      .zeros(14)
      .u16(0x0007)
      .u16(2)
      .u16(0)
      .u32(0)
      .end();
  b.begin(0x00EC).zeros(8).end();
  number(b, 0, 1);
  b.eof();
  SheetRead r(b);
  EXPECT_EQ(r.sheet().comments().size(), 0u);
  EXPECT_TRUE(r.sheet().cells().store().contains(0, 1));
}

// ---- BIFF2-BIFF7 comments ----

TEST(CommentRecords, OlderNotesCarryTheirTextAcrossRecords) {
  const std::string text = std::string(1000, 'a') + std::string(1000, 'b') + std::string(1000, 'c');
  RecordBuilder b = sheetStream(4);
  b.begin(0x001C).u16(3).u16(0x0102).u16(3000).bytes(std::string_view(text).substr(0, 1000)).end();
  b.begin(0x001C)
      .u16(0xFFFF)
      .u16(0)
      .u16(1000)
      .bytes(std::string_view(text).substr(1000, 1000))
      .end();
  b.begin(0x001C).u16(0xFFFF).u16(0).u16(1000).bytes(std::string_view(text).substr(2000)).end();
  b.begin(0x001C).u16(6).u16(1).u16(5).bytes("short").end();
  b.eof();
  SheetRead r(b);
  const CComments& c = r.sheet().comments();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c.at(0)->Text(), std::u16string(text.begin(), text.end()));
  EXPECT_EQ(c.at(0)->Row(), 3);
  EXPECT_EQ(c.at(0)->Col(), 2);
  EXPECT_EQ(c.at(0)->objectId(), 0);
  EXPECT_EQ(c.at(1)->Text(), u"short");
}

TEST(CommentRecords, AnOlderNoteCutShortLeavesTheNextRecordToTheDriver) {
  for (int version : {1, 2, 3, 4, 5}) {
    RecordBuilder b = sheetStream(version);
    b.begin(0x001C).u16(0).u16(0).u16(10).bytes("abcd").end();
    b.begin(0x001C).u16(0xFFFF).u16(0).u16(60000).bytes("x").end();  // claims more than it holds
    b.begin(0x001C).u16(2).u16(2).u16(3).bytes("new").end();         // not a continuation
    b.eof();
    SheetRead r(b);
    const CComments& c = r.sheet().comments();
    ASSERT_EQ(c.size(), 2u) << version;
    EXPECT_EQ(c.at(0)->Text(), u"abcdx") << version;
    EXPECT_EQ(c.at(1)->Text(), u"new") << version;
    EXPECT_EQ(c.at(1)->Row(), 2) << version;
  }
}

}  // namespace
}  // namespace kelda::test
