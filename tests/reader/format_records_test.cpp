// The formatting records (FONT, FONTCOLOR, PALETTE, FORMAT, XF, STYLE), the
// formats of Excel 2.0 cell attributes, the shared strings and the code page of
// 8-bit text, on small streams built field by field.
#include <gtest/gtest.h>

#include <string>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/control/control.h"
#include "kelda/format/palette.h"
#include "kelda/platform/automation/error.h"
#include "kelda/platform/codepage/codepage.h"
#include "tests/support/record_builder.h"

namespace kelda::test {
namespace {

// Reads a stream into the workbook of a new control and gives short access to the result. The
// references it hands out point into that workbook, so they must not outlive the Reading.
struct Reading {
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
  biff::ReadResult result;
  CXLSReadWrite& book() { return ctl->workbook(); }
  // The read runs in the constructor, so an error that ends it leaves no Reading to look at. Tests
  // that inspect a workbook after a failed read have to hold the control themselves.
  explicit Reading(const RecordBuilder& stream) {
    book().fileName = u"/x/book.xls";
    result = biff::CXLSRead(book()).readBytes(stream.str());
  }
  CXFont& font(size_t i) { return *book().fonts.at(i); }
  CXFormat& xf(size_t i) { return *book().cellFormats.at(i); }
  const BorderLine& line(size_t xfIndex, int32_t edge) {
    return xf(xfIndex).borders().at(size_t(edge)).line();
  }
  // The cell holds an index into the shared strings, for formula text as well as for labels, so
  // both are looked up the same way. A missing cell is recorded as a failure and the lookup goes
  // on with the default fields.
  std::u16string text(size_t sheet, int row, int col) {
    CellFields f;
    EXPECT_TRUE(book().worksheets.at(sheet)->cells().store().get(row, col, f)) << row << "," << col;
    return std::u16string(book().worksheets.sharedStrings().Get(f.value.get().ulVal));
  }
  uint16_t formatIndex(int row, int col) {
    CellFields f;
    EXPECT_TRUE(book().worksheets.at(0)->cells().store().get(row, col, f)) << row << "," << col;
    return f.formatIndex;
  }
};

// Globals of a BIFF8 workbook with one empty sheet around the records given.
RecordBuilder book8(const RecordBuilder& globals, const RecordBuilder& sheet = {}) {
  RecordBuilder b;
  b.bof8(0x0005).bytes(globals.str());
  // The sheet needs this name record: a sheet BOF without one ends the read. Its position field is
  // left at 0, so the tests rely on the sheet being found where it stands, right after the EOF of
  // the globals.
  b.begin(0x0085).u32(0).u8(0).u8(0).string8(u"S", true).end().eof();
  b.bof8(0x0010).bytes(sheet.str()).eof();
  return b;
}

// A BIFF2-BIFF4 worksheet file: its BOF, the records given, EOF.
RecordBuilder oldSheet(uint16_t bof, const RecordBuilder& body) {
  // The BOF number selects the version: 0x0009 for BIFF2, 0x0209 for BIFF3 and 0x0409 for BIFF4.
  // The records follow it directly, as these files have no globals in front of the sheet.
  RecordBuilder b;
  b.bofOld(bof, 0, 0x0010).bytes(body.str()).eof();
  return b;
}

// Appends a BIFF8 FONT record and returns the same builder. The body is 14 fixed bytes, a length
// byte, a flag byte and the name, so "Kept" gives 20 bytes; an offset checked further down depends
// on that.
RecordBuilder& font8(RecordBuilder& b, uint16_t height, uint16_t flags, uint16_t weight,
                     std::u16string_view name) {
  return b.begin(0x0031)
      .u16(height)
      .u16(flags)
      .u16(0x7FFF)
      .u16(weight)
      .u16(0)
      .u8(0)
      .u8(0)
      .u8(0)
      .u8(0)
      .string8(name, true)
      .end();
}

// ---- fonts ----

TEST(FontRecords, PositionFourIsACopyAndFieldsFollowTheVersion) {
  RecordBuilder g;
  // Five equal fonts fill positions 0 to 3 and 5, because position 4 is not taken from the file.
  for (uint16_t i = 0; i < 5; ++i) font8(g, 200, 0, 400, u"Arial");
  font8(g, 210, 0x0002, 700, u"Sixth");  // italic, weight 700
  Reading r(book8(g));
  // Six records give seven fonts. The copy put in at position 4 moves the fifth record to 5 and
  // the sixth to 6, which keeps the font numbers used by XF records right.
  ASSERT_EQ(r.book().fonts.size(), 7u);
  EXPECT_TRUE(r.font(3) == r.font(4));
  EXPECT_EQ(r.font(6).Name(), u"Sixth");
  EXPECT_EQ(r.font(6).Size(), 10);
  // The height of 210 is in twentieths of a point, so it is 10.5 points. Size() drops the half,
  // while Size2() counts quarter points: 10.5 * 4 = 42.
  EXPECT_EQ(r.font(6).Size2(), 42);
  EXPECT_EQ(r.font(6).Style(), xlFontStyleBold | xlFontStyleItalic);
}

TEST(FontRecords, OlderVersions) {
  struct Case {
    const char* what;
    RecordBuilder file;
    int32_t style, colorIndex;
    uint8_t underline;
    std::u16string name;
  } cases[] = {
      {"BIFF2 with FONTCOLOR",
       oldSheet(0x0009,
                RecordBuilder().begin(0x0031).u16(240).u16(0x000D).u8(4).bytes("Helv").end().record(
                    0x0045, {12, 0})),
       xlFontStyleBold | xlFontStyleStrikethrough, 12, 1, u"Helv"},
      {"BIFF2 without FONTCOLOR",
       oldSheet(0x0009, RecordBuilder().begin(0x0031).u16(240).u16(0x0002).u8(1).bytes("H").end()),
       xlFontStyleItalic, kAutomaticFontColor, 0, u"H"},
      {"BIFF3",
       oldSheet(
           0x0209,
           RecordBuilder().begin(0x0231).u16(240).u16(0x0001).u16(10).u8(5).bytes("Arial").end()),
       xlFontStyleBold, 10, 0, u"Arial"},
      {"BIFF5: bold from the weight, not from flag bit 0",
       [] {
         // This file starts with a BIFF5 BOF, which oldSheet does not write, so it is built in
         // place. Flag bit 0 is set but the weight is 400, so a reader that took bold from the
         // flag would fail here.
         RecordBuilder b;
         b.bof5(0x0005, 3500, 1995)
             .begin(0x0031)
             .u16(240)
             .u16(0x0001)
             .u16(9)
             .u16(400)
             .u16(1)
             .u8(2)
             .u8(0)
             .u8(0)
             .u8(0)
             .u8(5)
             .bytes("Arial")
             .end()
             .eof();
         return b;
       }(),
       xlFontStyleNone, 9, 2, u"Arial"},
  };
  for (auto& c : cases) {
    Reading r(c.file);
    // With a single font no copy is added for position 4.
    ASSERT_EQ(r.book().fonts.size(), 1u) << c.what;
    EXPECT_EQ(r.font(0).Size(), 12) << c.what;
    EXPECT_EQ(r.font(0).Style(), c.style) << c.what;
    EXPECT_EQ(r.font(0).ColorIndex(), c.colorIndex) << c.what;
    // In the first BIFF2 case the flags 0x000D are 1 + 4 + 8: bold, underline and strikethrough,
    // and the underline comes out as 1. BIFF5 has a separate underline byte, 2 in its case.
    EXPECT_EQ(r.font(0).Underline(), c.underline) << c.what;
    EXPECT_EQ(r.font(0).Name(), c.name) << c.what;
  }
}

// ---- number formats ----

TEST(FormatRecords, IdsByVersion) {
  RecordBuilder b5;
  b5.bof5(0x0005, 3500, 1995).begin(0x041E).u16(164).u8(3).bytes("0.0").end().eof();
  Reading r5(b5);
  EXPECT_EQ(r5.book().numberFormats.at(164), u"0.0");
  // One FORMAT record, yet 176 entries: from BIFF5 on the id in the record is a position in a list
  // that is filled beforehand, so the text is set at 164 and not appended.
  EXPECT_EQ(r5.book().numberFormats.size(), 176u);

  RecordBuilder g8;
  // The euro sign has no place in Latin-1, so this text has to be stored with 16-bit characters.
  g8.begin(0x041E).u16(200).string16(u"#,##0\u20AC").end();
  Reading r8(book8(g8));
  EXPECT_EQ(r8.book().numberFormats.at(200), u"#,##0\u20AC");

  // BIFF2-BIFF4: positions in file order; a text already in the list is not added again.
  RecordBuilder f4;
  f4.begin(0x041E).u16(0).u8(7).bytes("General").end().begin(0x041E).u16(0).u8(1).bytes("0").end();
  f4.begin(0x041E)
      .u16(0)
      .u8(7)
      .bytes("General")
      .end()
      .begin(0x041E)
      .u16(0)
      .u8(4)
      .bytes("0.00")
      .end();
  Reading r4(oldSheet(0x0409, f4));
  // Four records give three entries, as the second "General" is dropped. "0.00" therefore lands at
  // 2, not 3. The leading 0 in each record is not used as an id, or the entries would overwrite
  // each other.
  ASSERT_EQ(r4.book().numberFormats.size(), 3u);
  EXPECT_EQ(r4.book().numberFormats.at(2), u"0.00");

  RecordBuilder f2;
  // A BIFF2 FORMAT record starts at the length byte, without the 2-byte field that BIFF4 puts
  // before it.
  f2.begin(0x001E).u8(1).bytes("0").end().begin(0x001E).u8(6).bytes("m/d/yy").end();
  Reading r2(oldSheet(0x0009, f2));
  ASSERT_EQ(r2.book().numberFormats.size(), 2u);
  EXPECT_EQ(r2.book().numberFormats.at(1), u"m/d/yy");
}

// ---- cell formats ----

TEST(XfRecords, Biff8FieldsAndDiagonals) {
  RecordBuilder g;
  // font 3, format 164, locked + style + parent 0xFFF; centred, wrap, top; 45 degrees;
  // indent 2 + shrink; used bits; left thin 10, right medium 11, top dashed 12, bottom
  // thick 13; both diagonals dotted in 14; solid fill, fore 20, back 21.
  g.begin(0x00E0)
      .u16(3)
      .u16(164)
      .u16(0xFFF5)
      .u8(0x0A)
      .u8(45)
      .u8(0x12)
      .u8(0xFC)
      .u32(1 | 2 << 4 | 3 << 8 | 5 << 12 | 10u << 16 | 11u << 23 | 3u << 30)
      .u32(12 | 13 << 7 | 14 << 14 | 4 << 21 | 1u << 26)
      .u16(20 | 21 << 7)
      .end();
  // The diagonal has style 4 and colour 14, but bits 30 and 31 of the first border word, which
  // switch the two diagonals on, are 0.
  g.begin(0x00E0)
      .u16(0)
      .u16(0)
      .u16(0)
      .u8(0)
      .u8(0)
      .u8(0)
      .u8(0)
      .u32(0)
      .u32(4 << 21 | 14 << 14)
      .u16(0)
      .end();
  Reading r(book8(g));
  ASSERT_EQ(r.book().cellFormats.size(), 2u);
  CXFormat& xf = r.xf(0);
  EXPECT_EQ(xf.FontIndex(), 3);
  EXPECT_EQ(xf.NumberFormatIndex(), 164);
  // 0xFFF5 splits into 0xFFF for the parent and 5 for the low bits: 1 is locked and 4 marks a
  // style. The hidden bit, 2, is clear, so the protection is 1.
  EXPECT_EQ(xf.CellProtection(), 1);
  EXPECT_EQ(xf.Type(), xlXFormatStyle);
  EXPECT_EQ(xf.parentFormatIndex(), 0xFFF);
  // 0x0A is 2 + 8: horizontal alignment 2 and the wrap bit. The vertical bits above them are 0,
  // which is top.
  EXPECT_EQ(xf.HorizAlignment(), 2);
  EXPECT_EQ(xf.VertAlignment(), 0);
  EXPECT_EQ(xf.TextRotationAngle(), 45);
  // 0x12 holds the indent in its low four bits, 2, and the shrink bit 0x10.
  EXPECT_EQ(xf.TextIndent(), 2);
  EXPECT_EQ(xf.TextControl(), 2);  // shrink wins over wrap
  // The used bits are the top six of their byte: 0xFC >> 2 = 0x3F.
  EXPECT_EQ(xf.usedAttributes(), 0x3F);
  // A BorderLine gives the colour first and then the style, the reverse of how the test data above
  // is described.
  EXPECT_EQ(r.line(0, xlEdgeLeft), (BorderLine{10, 1}));
  EXPECT_EQ(r.line(0, xlEdgeRight), (BorderLine{11, 2}));
  EXPECT_EQ(r.line(0, xlEdgeTop), (BorderLine{12, 3}));
  EXPECT_EQ(r.line(0, xlEdgeBottom), (BorderLine{13, 5}));
  EXPECT_EQ(r.line(0, xlDiagonalDown), (BorderLine{14, 4}));
  EXPECT_EQ(r.line(0, xlDiagonalUp), (BorderLine{14, 4}));
  // A Fill is pattern, back colour, fore colour, while the record stores the fore colour in the
  // lower bits. Exchanged colours would show here because 20 and 21 differ.
  EXPECT_EQ(xf.interior().fill(), (Fill{1, 21, 20}));
  // Both grbitDiag bits clear: the diagonal line and colour are not taken.
  EXPECT_EQ(r.line(1, xlDiagonalDown), BorderLine{});
  EXPECT_EQ(r.line(1, xlDiagonalUp), BorderLine{});
}

TEST(XfRecords, Biff5Biff4Biff3Biff2) {
  RecordBuilder b5;
  // bottom thin in colour 10 (offset 8, bits 22-31), left medium in colour 12, pattern 3
  // with fore 9 and back 17, vertically centred, rotation code 2.
  b5.bof5(0x0005, 3500, 1995)
      .begin(0x00E0)
      .u16(1)
      .u16(2)
      .u16(0xFFF2)
      .u8(0x13)
      .u8(2)
      .u32(9 | 17 << 7 | 3 << 16 | 1 << 22 | 10u << 25)
      .u32(2 << 3 | 12 << 16)
      .end()
      .eof();
  Reading r5(b5);
  EXPECT_EQ(r5.line(0, xlEdgeBottom), (BorderLine{10, 1}));
  EXPECT_EQ(r5.line(0, xlEdgeLeft), (BorderLine{12, 2}));
  EXPECT_EQ(r5.line(0, xlEdgeTop), BorderLine{});
  EXPECT_EQ(r5.xf(0).interior().fill(), (Fill{3, 17, 9}));
  // The low two bits of 0xFFF2 are 2: hidden but not locked.
  EXPECT_EQ(r5.xf(0).CellProtection(), 2);
  // 0x13 holds horizontal alignment 3 in the low bits and vertical alignment 1 from bit 4 up.
  EXPECT_EQ(r5.xf(0).HorizAlignment(), 3);
  EXPECT_EQ(r5.xf(0).VertAlignment(), 1);
  // Before BIFF8 rotation is a small code and not an angle. Code 2 becomes 90 degrees, and code 1,
  // used for BIFF4 below, becomes 255, the value for stacked letters.
  EXPECT_EQ(r5.xf(0).TextRotationAngle(), 90);
  EXPECT_EQ(r5.xf(0).TextControl(), 0);
  EXPECT_EQ(r5.xf(0).parentFormatIndex(), 0);  // not read before BIFF8

  // BIFF3 and BIFF4 share the layout; only BIFF4 has vertical alignment and rotation.
  auto xf34 = [](uint16_t number) {
    // The alignment byte is 2 (centred) + 8 (wrap) + 0x10 (vertical 1) + 0x40 (rotation code 1).
    // The fill word has pattern 4, fore 3 from bit 6 and back 9 from bit 11. The border word has
    // one byte each for top, left, bottom and right, with the style in its low 3 bits and the
    // colour above; top is 1 | 2 << 3.
    RecordBuilder b;
    b.begin(number)
        .u8(5)
        .u8(7)
        .u8(0x05)
        .u8(0)
        .u8(0x1A | 1 << 6)
        .u8(0)
        .u16(4 | 3 << 6 | 9 << 11)
        .u32(1 | 2 << 3 | 2 << 8 | 4 << 11 | 5 << 16 | 6 << 19 | 7u << 24 | 8u << 27)
        .end();
    return b;
  };
  Reading r4(oldSheet(0x0409, xf34(0x0443)));
  Reading r3(oldSheet(0x0209, xf34(0x0243)));
  // The same bytes were read under both versions, so what the layouts share is checked in one loop
  // and the two fields that differ come after it.
  for (Reading* r : {&r3, &r4}) {
    EXPECT_EQ(r->xf(0).FontIndex(), 5);
    EXPECT_EQ(r->xf(0).NumberFormatIndex(), 7);
    EXPECT_EQ(r->xf(0).Type(), xlXFormatStyle);
    EXPECT_EQ(r->xf(0).HorizAlignment(), 2);
    EXPECT_EQ(r->xf(0).TextControl(), 1);
    EXPECT_EQ(r->xf(0).interior().fill(), (Fill{4, 9, 3}));
    EXPECT_EQ(r->line(0, xlEdgeTop), (BorderLine{2, 1}));
    EXPECT_EQ(r->line(0, xlEdgeLeft), (BorderLine{4, 2}));
    EXPECT_EQ(r->line(0, xlEdgeBottom), (BorderLine{6, 5}));
    EXPECT_EQ(r->line(0, xlEdgeRight), (BorderLine{8, 7}));
  }
  EXPECT_EQ(r4.xf(0).VertAlignment(), 1);
  EXPECT_EQ(r4.xf(0).TextRotationAngle(), 255);
  // BIFF3 must ignore the upper bits of the alignment byte, although they are set here, and fall
  // back to bottom alignment and no rotation.
  EXPECT_EQ(r3.xf(0).VertAlignment(), 2);
  EXPECT_EQ(r3.xf(0).TextRotationAngle(), 0);

  // BIFF2: byte 3 = 0x88 is a thin left border in colour 8 and the gray-16 shading.
  Reading r2(oldSheet(0x0009, RecordBuilder().record(0x0043, {2, 0, 0x85, 0x88})));
  // The third byte, 0x85, carries two things: the low six bits are number format 5 and bit 7 is
  // hidden. Bit 6, locked, is clear, so the protection is 2.
  EXPECT_EQ(r2.xf(0).FontIndex(), 2);
  EXPECT_EQ(r2.xf(0).NumberFormatIndex(), 5);
  EXPECT_EQ(r2.xf(0).CellProtection(), 2);
  EXPECT_EQ(r2.line(0, xlEdgeLeft), (BorderLine{8, 1}));
  EXPECT_EQ(r2.line(0, xlEdgeRight), BorderLine{});
  EXPECT_EQ(r2.xf(0).interior().fill(), (Fill{17, 64, 64}));
}

// These cells carry three attribute bytes of their own and the file has no XF records, so the
// reader has to make formats from the bytes and share one between cells with equal bytes.
TEST(XfRecords, Excel20CellAttributesMakeTheFormats) {
  auto cell = [](RecordBuilder& b, uint16_t row, uint8_t a0, uint8_t a1, uint8_t a2) {
    // The row number doubles as the cell's value. The three attribute bytes stand where later
    // versions have a 2-byte format index.
    b.begin(0x0003).u16(row).u16(0).u8(a0).u8(a1).u8(a2).f64(row).end();
  };
  RecordBuilder body;
  cell(body, 0, 0x40, 0x00, 0x00);  // the plain locked attributes: the default cell format
  // 0x83 is font 2 in the top two bits and format 3 in the low six. 0x32 is 2 (centred) + 0x10
  // (right) + 0x20 (top).
  cell(body, 1, 0x00, 0x83, 0x32);  // font 2, format 3, centred, right and top borders
  cell(body, 2, 0x40, 0x00, 0x80);  // shaded
  cell(body, 3, 0x00, 0x83, 0x32);  // as row 1
  Reading r(oldSheet(0x0009, body));
  EXPECT_EQ(r.formatIndex(0, 0), 15);
  EXPECT_EQ(r.formatIndex(1, 0), 16);
  EXPECT_EQ(r.formatIndex(2, 0), 17);
  // Row 3 has the same bytes as row 1, so it gets 16 again and no new format is made.
  EXPECT_EQ(r.formatIndex(3, 0), 16);
  // Formats 0 to 15 are there without the cells asking for them, and rows 1 and 2 add 16 and 17.
  ASSERT_EQ(r.book().cellFormats.size(), 18u);
  // Position 14 is still a style format, and 15 is the normal one that plain cells use.
  EXPECT_EQ(r.xf(14).Type(), xlXFormatStyle);
  EXPECT_EQ(r.xf(15).Type(), xlXFormatNormal);
  EXPECT_EQ(r.xf(15).CellProtection(), 1);
  EXPECT_EQ(r.xf(16).FontIndex(), 2);
  EXPECT_EQ(r.xf(16).NumberFormatIndex(), 3);
  EXPECT_EQ(r.xf(16).CellProtection(), 0);
  EXPECT_EQ(r.xf(16).HorizAlignment(), 2);
  EXPECT_EQ(r.line(16, xlEdgeRight), (BorderLine{8, 1}));
  EXPECT_EQ(r.line(16, xlEdgeTop), (BorderLine{8, 1}));
  EXPECT_EQ(r.line(16, xlEdgeLeft), BorderLine{});
  EXPECT_EQ(r.xf(17).interior().fill().pattern, 17);
}

// ---- styles ----

TEST(StyleRecords, BuiltInAndUserStyles) {
  RecordBuilder g;
  // The top bit marks a built-in style. The low bits are its cell format, 16, and the two bytes
  // after it are the built-in number, 3, and the outline level.
  g.begin(0x0293).u16(0x8000 | 16).u8(3).u8(0xFF).end();
  g.begin(0x0293).u16(0x8000 | 0x1005).u8(1).u8(2).end();  // bits 12-14 are not the index
  // With the top bit clear the record holds a name instead of a built-in number.
  g.begin(0x0293).u16(21).string16(u"Mine").end();
  Reading r(book8(g));
  // The built-in styles take 0 to 9 whether or not the file lists them, so the first user style is
  // at 10 and the count is 11.
  ASSERT_EQ(r.book().styles.size(), 11u);
  EXPECT_EQ(r.book().styles.at(3)->CellFormatIndex(), 16);
  EXPECT_EQ(r.book().styles.at(3)->OutlineLevels(), 0xFF);
  EXPECT_EQ(r.book().styles.at(1)->CellFormatIndex(), 5);
  EXPECT_EQ(r.book().styles.at(1)->OutlineLevels(), 2);
  EXPECT_EQ(r.book().styles.at(10)->Name(), u"Mine");
  EXPECT_EQ(r.book().styles.at(10)->CellFormatIndex(), 21);

  RecordBuilder b3;
  // A BIFF3 name has a 1-byte length and 8-bit characters, where BIFF8 has a 2-byte length and a
  // flag byte.
  b3.begin(0x0293).u16(7).u8(4).bytes("Old1").end();
  Reading r3(oldSheet(0x0209, b3));
  ASSERT_EQ(r3.book().styles.size(), 11u);
  EXPECT_EQ(r3.book().styles.at(10)->Name(), u"Old1");
}

TEST(StyleRecords, BuiltInNumberOutOfRangeEndsTheRead) {
  RecordBuilder g;
  font8(g, 200, 0, 400, u"Kept");
  // 10 is the first number past the allowed 0 to 9, so this checks the edge of the range.
  g.begin(0x0293).u16(0x8000).u8(10).u8(0).end();
  RecordBuilder file = book8(g);
  // The control is made outside the try block so that the workbook is still there to inspect after
  // the exception.
  auto ctl = make<CKeldaCtrl>();
  try {
    biff::CXLSRead(ctl->workbook()).readBytes(file.str());
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), E_INVALIDARG);
    // BOF (20 bytes) and the FONT record (4 + 20 bytes) come first.
    EXPECT_NE(std::string(e.what()).find("record 0x0293 at offset 44"), std::string::npos)
        << e.what();
  }
  // What was read before the bad record stays in the workbook; a failed read does not roll it
  // back.
  ASSERT_EQ(ctl->workbook().fonts.size(), 1u);
  EXPECT_EQ(ctl->workbook().fonts.at(0)->Name(), u"Kept");
}

// ---- palette ----

class PaletteRecords : public ::testing::Test {
 protected:
  // The palette is shared by the whole process and a read writes into it. Resetting it on both
  // sides keeps colours from passing between these tests and the others.
  void SetUp() override { CPalette::process().loadDefaults(); }
  void TearDown() override { CPalette::process().loadDefaults(); }
};

TEST_F(PaletteRecords, ListedColoursReplaceTheirEntriesOnly) {
  CPalette defaults;
  RecordBuilder three;
  three.begin(0x0092).u16(3).u32(0x010203).u32(0x040506).u32(0x070809).end();
  Reading r(book8(three));
  // The first listed colour goes to index 8, so three colours cover 8 to 10 and index 11 must
  // still equal its default.
  EXPECT_EQ(CPalette::process().IndexToColor(8), 0x010203);
  EXPECT_EQ(CPalette::process().IndexToColor(10), 0x070809);
  EXPECT_EQ(CPalette::process().IndexToColor(11), defaults.IndexToColor(11));

  RecordBuilder many;  // 60 claimed, 57 present: the 56 slots take the first 56
  many.begin(0x0092).u16(60);
  for (uint32_t i = 0; i < 57; ++i) many.u32(0x100000 + i);
  many.end();
  Reading all(book8(many));
  // Index 63 is the last slot, 8 + 55, and takes the 56th colour. The 57th has nowhere to go, and
  // the claimed count of 60 must not lead to reading past the record.
  EXPECT_EQ(CPalette::process().IndexToColor(63), 0x100000 + 55);
}

// ---- shared strings and text ----

TEST(SharedStrings, SstIsReadAndTheLoopGoesOnAfterIt) {
  RecordBuilder g;
  // The table declares 4 uses and 3 strings. The second string promises 3 characters in 16-bit
  // form, but the record ends after "tw".
  g.begin(0x00FC).u32(4).u32(3).string16(u"one", true).u16(3).u8(1).utf16(u"tw").end();
  // A CONTINUE record that resumes a string starts with a new flag byte. Here it switches to 8-bit
  // characters, so the halves of "two" are stored differently. "three" then begins with its own
  // header.
  g.begin(0x003C).u8(0).bytes("o").string16(u"three", true).end();  // "two" goes on here
  g.begin(0x0022).u16(1).end();                                     // read after the SST
  RecordBuilder s;
  s.begin(0x00FD).u16(0).u16(0).u16(15).u32(1).end();
  Reading r(book8(g, s));
  EXPECT_EQ(r.book().worksheets.sharedStrings().size(), 3u);
  EXPECT_EQ(r.book().worksheets.sharedStrings().totalReferences(), 4u);
  // The cell refers to string 1, the one split across the two records.
  EXPECT_EQ(r.text(0, 0, 0), u"two");
  EXPECT_TRUE(r.book().dateSystem1904);
}

TEST(SharedStrings, FormulaTextGoesOnInContinueRecords) {
  RecordBuilder s;
  s.begin(0x0006).u16(0).u16(0).u16(15).u8(0).zeros(5).u16(0xFFFF).zeros(6).end();
  // The 5 characters are spread over three records: 2 here, 1 in 16-bit form and 2 more in 8-bit
  // form. The flag byte of each record applies to that record's part.
  s.begin(0x0207).u16(5).u8(0).bytes("ab").end();
  s.begin(0x003C).u8(1).utf16(u"\u00E9").end();
  s.begin(0x003C).u8(0).bytes("de").end();
  Reading r(book8({}, s));
  EXPECT_EQ(r.text(0, 0, 0), u"ab\u00E9de");
}

TEST(CodePages, EightBitTextFollowsTheCodePageRecord) {
  // A page of -1 leaves the CODEPAGE record out. The parameter is 32 bits wide so that it can hold
  // -1 as well as 0x8000.
  auto biff5 = [](int32_t page) {
    RecordBuilder b;
    b.bof5(0x0005, 3500, 1995);
    if (page >= 0) b.begin(0x0042).u16(uint16_t(page)).end();
    // The sheet name is the single byte 0xC0, and the CODEPAGE record stands before it, so the
    // name must already follow that page.
    b.begin(0x0085).u32(0).u8(0).u8(0).u8(1).bytes("\xC0").end().eof();
    b.bof5(0x0010, 3500, 1995)
        .begin(0x0204)
        .u16(0)
        .u16(0)
        .u16(15)
        .u16(2)
        .bytes("\xC0\x8A")
        .end()
        .eof();
    return b;
  };
  struct Case {
    const char* what;
    int32_t page;
    std::u16string text;
  } cases[] = {
      {"1251", 1251, u"\u0410\u0409"},
      {"0x8000 is Mac Roman", 0x8000, u"\u00BF\u00E4"},
      {"1200 means 1252", 1200, u"\u00C0\u0160"},
      {"an unknown page keeps the process page", 4242, u"\u00C0\u0160"},
      {"no CODEPAGE: the process page", -1, u"\u00C0\u0160"},
  };
  // The last two cases expect the characters of 1252 because that is the process page. Under
  // another default they would fail for a reason unrelated to the reader.
  ASSERT_EQ(codepage::defaultCodePage(), 1252u);
  for (const auto& c : cases) {
    Reading r(biff5(c.page));
    ASSERT_EQ(r.book().worksheets.size(), 1u) << c.what;
    // The name and the first byte of the label are both 0xC0, so the first character of the
    // expected text serves for the name.
    EXPECT_EQ(r.book().worksheets.at(0)->Name(), c.text.substr(0, 1)) << c.what;
    EXPECT_EQ(r.text(0, 0, 0), c.text) << c.what;
  }

  // BIFF8 compressed text is Latin-1 whatever the record says.
  RecordBuilder g, s;
  g.begin(0x0042).u16(1251).end();
  // 0x8A tells the two encodings apart: Latin-1 maps it to U+008A, while 1252 would give U+0160.
  // The 0 after the length is the flag for 8-bit characters.
  s.begin(0x0204).u16(0).u16(0).u16(15).u16(2).u8(0).bytes("\xC0\x8A").end();
  Reading r8(book8(g, s));
  EXPECT_EQ(r8.text(0, 0, 0), u"\u00C0\u008A");
}

}  // namespace
}  // namespace kelda::test
