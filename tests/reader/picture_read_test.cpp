// Pictures read from small BIFF8 streams: every blip kind of the drawing group's
// store, drawings that go on in CONTINUE records between OBJ and TXO records, the
// notes beside them, damaged drawings (each a diagnostic, the rest read) and the
// bound on inflating.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "kelda/biff/office_art_read.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/reader/sheet_fixture.h"
#include "tests/support/art_builder.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

// Builds workbook streams in memory, mostly record by record, reads them, and checks the image
// store, the sheet's pictures and the diagnostics. A test makes the drawing group with its blips
// first, then a sheet drawing whose shapes name those blips by number, then the OBJ records, and
// ends the sheet before parsing. Blip numbers and store indexes count from 1, while the vectors
// holding the entries count from 0. Two tests also write the workbook and read it again. The
// inflation budget is tested on the blip store parser directly, with small limits passed in.
constexpr uint16_t kMsoDrawingGroup = 0x00EB, kMsoDrawing = 0x00EC, kContinue = 0x003C,
                   kObj = 0x005D, kTxo = 0x01B6;

using art::bookWithGroup;
using art::continued;

// The OBJ of a picture (or another object type) with this id.
void obj(RecordBuilder& b, uint16_t id, uint16_t type = 8) {
  // The first sub-record declares 18 bytes: type, id and flags are 2 each, and 12 zeros fill the
  // rest. The closing u32 of zero is the end sub-record, an id of 0 and a length of 0. A new field
  // inside the first part has to come out of the zeros, or the 18 no longer holds.
  b.begin(kObj).u16(0x0015).u16(18).u16(type).u16(id).u16(0x6011).zeros(12).u32(0).end();
}

// In order: flags 2, left column 1 offset 100, top row 2 offset 50, right column 4 offset 900,
// bottom row 7 offset 200. The values differ, apart from the flags and the top row, so that
// swapped fields show up in a comparison.
const art::Anchor kAnchor = {2, 1, 100, 2, 50, 4, 900, 7, 200};

// The pictures' bytes: JPEG, PNG, DIB, EMF, WMF and PICT starts.
const std::string kJpeg("\xFF\xD8\xFF\xE0jpeg bytes", 14);
// The explicit length, here 8 signature bytes and 9 of text, has to change with the literal.
const std::string kPng("\x89PNG\r\n\x1A\npng bytes", 17);
// The leading 0x28 is the header's own size, 40 bytes: these 4 and the 36 that follow. The length
// argument is needed because a plain literal would stop at the first zero byte.
const std::string kDib(std::string("\x28\0\0\0", 4) + std::string(36, '\x01') + "pixels");
const std::string kEmf(std::string("\x01\0\0\0", 4) + std::string(80, '\x02') + " EMF");
// Starts like a WMF header: type 1, then a header size of 9 words, both little-endian.
const std::string kWmf(std::string("\x01\0\x09\0", 4) + std::string(60, '\x03'));
// A PICT file begins with a 512-byte header, left as zeros here. The blip is made from the whole
// string, so the stored contents must keep those zeros.
const std::string kPict(std::string(512, '\0') + "pict");

// Closes the sheet substream that the caller left open, so call it once, after the last sheet
// record. A test that wants a sheet without its end constructs SheetRead itself.
SheetRead readBook(RecordBuilder& b) {
  b.eof();
  return SheetRead(b);
}

// The expected bytes are the picture alone: identifiers and metafile headers around it must be
// gone. An odd instance such as 0x46B announces a second 16-byte identifier. One PNG case carries
// those 16 bytes under the even instance 0x6E0, so the reader cannot rely on the instance alone to
// find where the PNG starts.
TEST(PictureRecords, EveryBlipKindBecomesAStoreEntryAndItsShapeAPicture) {
  // Bounds of 640 by 480, then the size in EMU at 914400 to the inch: 1828800 is 2 inches and
  // 1371600 is 1.5.
  const std::initializer_list<int32_t> frame = {0, 0, 640, 480, 1828800, 1371600};
  struct Case {
    const char* what;
    std::string blip;
    BlipType type;
    std::string bytes;
    bool metafile;
  } cases[] = {
      {"JPEG", art::bitmapBlip(0xF01D, 0x46A, kJpeg), msoblipJPEG, kJpeg, false},
      {"JPEG with a second id", art::bitmapBlip(0xF01D, 0x46B, kJpeg), msoblipJPEG, kJpeg, false},
      {"CMYK JPEG", art::bitmapBlip(0xF01D, 0x6E2, kJpeg), msoblipJPEG, kJpeg, false},
      {"PNG", art::bitmapBlip(0xF01E, 0x6E0, kPng), msoblipPNG, kPng, false},
      {"PNG after a second id its instance does not announce",
       art::bitmapBlip(0xF01E, 0x6E0, std::string(16, '\x22') + kPng), msoblipPNG, kPng, false},
      {"DIB", art::bitmapBlip(0xF01F, 0x7A8, kDib), msoblipDIB, kDib, false},
      {"deflated EMF",
       art::metafileBlip(0xF01A, 0x3D4, uint32_t(kEmf.size()), art::deflated(kEmf), 0, frame),
       msoblipEMF, kEmf, true},
      {"stored WMF", art::metafileBlip(0xF01B, 0x216, uint32_t(kWmf.size()), kWmf, 0xFE, frame),
       msoblipWMF, kWmf, true},
      {"deflated PICT with a second id",
       art::metafileBlip(0xF01C, 0x543, uint32_t(kPict.size()), art::deflated(kPict), 0, frame),
       msoblipPICT, kPict, true},
  };
  const fs::path dir = scratchDir("picture_read_kinds");
  int n = 0;
  for (const Case& c : cases) {
    // The empty entry still uses up blip number 1, which is why the shape asks for 2. If the
    // reader dropped empty entries before numbering, the shape would point past the end.
    RecordBuilder b = bookWithGroup(art::drawingGroup({art::emptyBse(), art::bse(c.blip)}));
    b.record(kMsoDrawing, art::sheetDrawing({art::pictureShape(2, kAnchor, u"Logo 1")}));
    obj(b, 1);
    SheetRead r = readBook(b);
    EXPECT_TRUE(r.result.diagnostics.empty()) << c.what;
    // The empty first entry takes no store entry; the shape's blip 2 is entry 1.
    const auto& store = r.book().worksheets.images().entries();
    // An ASSERT, since the lines below index the first entry and would read out of bounds on an
    // empty store.
    ASSERT_EQ(store.size(), 1u) << c.what;
    const auto& pictures = r.sheet().pictures();
    ASSERT_EQ(pictures.size(), 1u) << c.what;
    EXPECT_EQ(store[0].pictureType(), c.type) << c.what;
    EXPECT_EQ(store[0].contents(), c.bytes) << c.what;
    // One shape shows the blip, so one reference is counted.
    EXPECT_EQ(store[0].referenceCount(), 1u) << c.what;
    ASSERT_NE(store[0].memory(), nullptr) << c.what;
    // Only metafiles carry bounds and a size of their own; for a bitmap the frame must stay unset.
    EXPECT_EQ(store[0].memory()->frame().has_value(), c.metafile) << c.what;
    if (c.metafile) {
      EXPECT_EQ(*store[0].memory()->frame(), (MetafileFrame{{0, 0, 640, 480}, 1828800, 1371600}))
          << c.what;
    }
    const Picture& p = pictures[0];
    // Counted from 1, so this is store[0].
    EXPECT_EQ(p.storeIndex, 1) << c.what;
    EXPECT_EQ(p.name, u"Logo 1") << c.what;
    // The nine anchor fields are compared as one vector, in the order of kAnchor, so a failure
    // prints them together.
    EXPECT_EQ(std::vector<uint16_t>({p.anchorFlags, p.leftCol, p.leftOffset, p.topRow, p.topOffset,
                                     p.rightCol, p.rightOffset, p.bottomRow, p.bottomOffset}),
              std::vector<uint16_t>({2, 1, 100, 2, 50, 4, 900, 7, 200}))
        << c.what;

    // Written and read again, the picture is the same.
    const fs::path path = dir / ("kind" + std::to_string(++n) + ".xls");
    // The counter gives each case its own file in the shared scratch directory.
    ASSERT_TRUE(r.ctl->write(fromUtf8(path.string()))) << c.what;
    auto again = make<CKeldaCtrl>();
    ASSERT_TRUE(again->read(fromUtf8(path.string()))) << c.what;
    const auto& store2 = again->workbook().worksheets.images().entries();
    ASSERT_EQ(store2.size(), 1u) << c.what;
    EXPECT_EQ(store2[0].pictureType(), c.type) << c.what;
    EXPECT_EQ(store2[0].contents(), c.bytes) << c.what;
    if (c.metafile) {
      // The first read's store and picture are references into r, so r has to stay alive until
      // these comparisons are done.
      EXPECT_EQ(store2[0].memory()->frame(), store[0].memory()->frame()) << c.what;
    }
    const auto& pictures2 = again->workbook().worksheets.at(0)->pictures();
    ASSERT_EQ(pictures2.size(), 1u) << c.what;
    EXPECT_EQ(pictures2[0].leftCol, p.leftCol) << c.what;
    EXPECT_EQ(pictures2[0].bottomOffset, p.bottomOffset) << c.what;
    EXPECT_EQ(pictures2[0].name, p.name) << c.what;
  }
}

// Shapes of the drawing below: a text box (type 202, no picture) with its own text
// box record, and a note's box.
std::string textBoxShape() {
  // Two little-endian 32-bit fields: shape id 0x0402, then flags 0x0A00, which say that the shape
  // has an anchor and a type.
  std::string sp = std::string("\x02\x04\0\0\0\x0A\0\0", 8);
  std::string anchor(18, '\0');
  // There is no option record and so no blip number, and the reader must make no picture of this
  // shape.
  return art::container(0xF004, {art::record(2, 202, 0xF00A, sp), art::record(0, 0, 0xF010, anchor),
                                 art::record(0, 0, 0xF011, "")});
}

// Five shapes go in: three pictures, a text box and a note. CONTINUE has two meanings here:
// directly after a TXO it holds that box's text and runs, elsewhere it resumes the drawing. A
// reader that confuses them loses shapes or takes text for drawing data.
TEST(PictureRecords, ADrawingGoesOnInContinueRecordsAfterObjectsAndTextBoxes) {
  const std::string group = art::drawingGroup({art::bse(art::bitmapBlip(0xF01E, 0x6E0, kPng)),
                                               art::bse(art::bitmapBlip(0xF01D, 0x46A, kJpeg))});
  // Each picture gets its own top row, 0, 10 or 20, which identifies it in the checks at the end.
  auto at = [](uint16_t row) { return art::Anchor{0, 0, 0, row, 0, 2, 0, uint16_t(row + 3), 0}; };
  const std::string first = art::pictureShape(1, at(0)), second = art::pictureShape(2, at(10)),
                    third = art::pictureShape(1, at(20)), box = textBoxShape(),
                    note = textBoxShape();
  const std::string all = art::sheetDrawing({first, box, note, second, third});
  // What stands before the first shape: the outer headers, whose lengths were computed with all
  // five shapes inside. Building the drawing whole and then cutting it keeps those lengths right
  // for shapes that arrive in later records. This relies on the shapes being the last bytes of the
  // drawing.
  const std::string head = all.substr(
      0, all.size() - first.size() - box.size() - note.size() - second.size() - third.size());
  const std::string textBox = art::record(0, 0, 0xF00D, "");
  RecordBuilder b = bookWithGroup(group);
  // The first picture overflows its drawing record.
  b.record(kMsoDrawing, head + first.substr(0, 30));
  // The cut lies 30 bytes into the shape, past its 8-byte container header, so the shape can only
  // be parsed once both pieces are joined.
  b.record(kContinue, first.substr(30));
  obj(b, 1);
  // A text box: its shape and its text box record in CONTINUE records, its text and runs.
  b.record(kContinue, box);
  obj(b, 2, 6);
  b.record(kContinue, textBox);
  // The TXO announces 3 characters and 16 bytes of runs. These counts tell the reader that the
  // next two CONTINUE records belong to the text and that a third would be drawing data again.
  b.begin(kTxo).u16(0x0212).zeros(8).u16(3).u16(16).zeros(4).end();
  b.begin(kContinue).chars(u"abc", true).end();
  b.begin(kContinue).zeros(16).end();
  // A note: its shape goes on after the text box's runs, the note's own records follow.
  b.record(kContinue, note);
  // Object type 0x0019 is a note, with id 3. Its extra sub-record 0x000D declares 22 bytes, and
  // two zero words end the list.
  b.begin(kObj).u16(0x0015).u16(18).u16(0x0019).u16(3).u16(0x4011).zeros(12);
  b.u16(0x000D).u16(22).zeros(22).u16(0).u16(0).end();
  // This text box record comes in a drawing record of its own, where the earlier one came in a
  // CONTINUE; both forms have to work.
  b.record(kMsoDrawing, textBox);
  b.begin(kTxo).u16(0x0212).zeros(8).u16(4).u16(16).zeros(4).end();
  b.begin(kContinue).chars(u"note", true).end();
  b.begin(kContinue).zeros(16).end();
  // The last two pictures in CONTINUE records after the note's runs and an OBJ.
  b.record(kContinue, second);
  obj(b, 4);
  b.record(kContinue, third);
  obj(b, 5);
  // The NOTE record gives row 5, column 1 and object id 3. The id ties it to the note's OBJ above,
  // and so to the text "note" from the TXO after it.
  b.begin(0x001C).u16(5).u16(1).u16(0).u16(3).string16(u"A", true).u8(0).end();
  SheetRead r = readBook(b);
  EXPECT_TRUE(r.result.diagnostics.empty());
  const auto& pictures = r.sheet().pictures();
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_EQ(pictures[0].topRow, 0);
  EXPECT_EQ(pictures[0].storeIndex, 1);
  EXPECT_EQ(pictures[1].topRow, 10);
  EXPECT_EQ(pictures[1].storeIndex, 2);
  EXPECT_EQ(pictures[2].topRow, 20);
  EXPECT_EQ(pictures[2].storeIndex, 1);
  // The first and third pictures both show blip 1, so they share one entry with two references.
  EXPECT_EQ(r.book().worksheets.images().entries()[0].referenceCount(), 2u);
  // The text box with "abc" must not become a comment; only the object named by a NOTE record
  // does.
  ASSERT_EQ(r.sheet().comments().size(), 1u);
  EXPECT_EQ(r.sheet().comments().at(0)->Text(), u"note");
  EXPECT_EQ(r.sheet().comments().at(0)->Row(), 5);
}

// The record with the 32-bit field at `at` set to `value`.
std::string patched(std::string record, size_t at, uint32_t value) {
  // Writes the lowest byte first, as the format stores numbers. The four bytes must already exist,
  // since the string is not extended.
  for (size_t i = 0; i < 4; ++i) record[at + i] = char(value >> (8 * i));
  return record;
}

// A record header is 8 bytes and its length field starts at offset 4. The body stays as it is, so
// the declared length and the real one disagree.
std::string withLength(std::string record, uint32_t length) {
  return patched(std::move(record), 4, length);
}

// An option record of `count` properties of which `data` holds the table and values.
std::string shapeWith(std::string_view options, uint16_t count, std::string anchor,
                      uint32_t flags = 0x0A00, bool childAnchor = false) {
  // Shape id 0x0401, followed by the flags lowest byte first. The default 0x0A00 means an anchor
  // and a type are present; 0x0A02 adds the bit for a child of a group.
  std::string sp = std::string("\x01\x04\0\0", 4);
  for (int i = 0; i < 4; ++i) sp += char(flags >> (8 * i));
  // Type 75 is a picture frame. The property count goes into the option record's instance field
  // without being checked against the data, which lets a case declare 5 properties and supply 1.
  std::vector<std::string> parts = {art::record(2, 75, 0xF00A, sp),
                                    art::record(3, count, 0xF00B, options)};
  if (childAnchor) parts.push_back(art::record(0, 0, 0xF00F, std::string(16, '\0')));
  if (!anchor.empty()) parts.push_back(art::record(0, 0, 0xF010, anchor));
  parts.push_back(art::record(0, 0, 0xF011, ""));
  return art::container(0xF004, parts);
}

// A property is a 16-bit id and a 32-bit value. The id reads 0x4104: property 0x0104 with the
// 0x4000 bit that marks its value as a blip number.
const std::string kPib1("\x04\x41\x01\0\0\0", 6);  // pib = 1
// Full size: nine 16-bit fields make 18 bytes. The cut anchor case has only 10.
const std::string kFullAnchor(18, '\x01');

// Damage to a blip costs that blip and the pictures showing it; damage to one shape costs at most
// that shape. Where the blip number can still be read the picture stays, as with the short option
// table and the oversized property 0x0380, both of which come with a valid blip number.
TEST(PictureRecords, DamagedDrawingsGiveDiagnosticsAndTheRestIsRead) {
  const std::string png = art::bitmapBlip(0xF01E, 0x6E0, kPng);
  const std::string goodGroup = art::drawingGroup({art::bse(png)});
  const std::string goodShape = art::pictureShape(1, kAnchor);
  // Some offsets in the cases: 8 + 16 + 28 skips the record header, the identifier and the
  // metafile header's fields up to its saved size, which becomes 90 while 4 bytes follow. A length
  // of 36 covers just the fixed part of a store entry, leaving its blip outside. The bytes 80 C3
  // read 0xC380, which is property 0x0380 with its two top bits set, the higher one marking a
  // complex value of 255 bytes.
  struct Case {
    const char* what;
    std::string group;
    std::vector<std::string> shapes;
    std::string drawingTail;  // after the shapes
    size_t pictures;
    const char* diagnostic;
  } cases[] = {
      {"a blip longer than its entry",
       art::drawingGroup({art::bse(withLength(png, uint32_t(png.size() + 92)))}),
       {goodShape},
       "",
       0,
       "blip 1: declares"},
      {"a damaged compressed metafile",
       art::drawingGroup({art::bse(
           art::metafileBlip(0xF01A, 0x3D4, 500, "not a zlib stream", 0, {0, 0, 1, 1, 1, 1}))}),
       {goodShape},
       "",
       0,
       "a damaged compressed metafile"},
      {"a metafile declaring more than a read inflates",
       art::drawingGroup({art::bse(art::metafileBlip(0xF01A, 0x3D4, 0x7FFFFFFF, art::deflated(kEmf),
                                                     0, {0, 0, 1, 1, 1, 1}))}),
       {goodShape},
       "",
       0,
       "more than a read inflates"},
      {"a metafile compressed in an unknown way",
       art::drawingGroup(
           {art::bse(art::metafileBlip(0xF01B, 0x216, 4, "abcd", 7, {0, 0, 1, 1, 1, 1}))}),
       {goodShape},
       "",
       0,
       "compressed as 0x0007"},
      {"a stored metafile holding less than it saved",
       art::drawingGroup(
           {art::bse(patched(art::metafileBlip(0xF01B, 0x216, 90, "abcd", 0xFE, {0, 0, 1, 1, 1, 1}),
                             8 + 16 + 28, 90))}),
       {goodShape},
       "",
       1,
       "a metafile of 90 bytes holds 4"},
      {"a TIFF blip",
       art::drawingGroup({art::bse(art::bitmapBlip(0xF029, 0x6E4, "II*"))}),
       {goodShape},
       "",
       0,
       "a TIFF picture"},
      {"a bitmap blip without its header",
       art::drawingGroup({art::bse(art::record(0, 0x6E0, 0xF01E, "short"))}),
       {goodShape},
       "",
       0,
       "without its header"},
      {"an entry that is no entry",
       art::drawingGroup({art::record(0, 0, 0xF00B, "")}),
       {goodShape},
       "",
       0,
       "is a record 0xF00B"},
      {"an entry whose picture lies past its end",
       art::drawingGroup({withLength(art::bse(png), 36)}),
       {goodShape},
       "",
       0,
       "holds no picture record"},
      {"a drawing group without its container",
       art::record(0, 0, 0xF006, std::string(16, '\0')),
       {goodShape},
       "",
       0,
       "does not start with its container"},
      {"a picture showing a blip the store lacks",
       goodGroup,
       {goodShape, art::pictureShape(7, kAnchor)},
       "",
       1,
       "blip 7, which the drawing group"},
      {"a cut cell anchor",
       goodGroup,
       {shapeWith(kPib1, 1, std::string(10, '\0'))},
       "",
       0,
       "cell anchor of 10 bytes"},
      {"a picture inside a group",
       goodGroup,
       {goodShape, shapeWith(kPib1, 1, "", 0x0A02, true)},
       "",
       1,
       "inside a group shape"},
      {"a linked picture", goodGroup, {shapeWith("", 0, kFullAnchor)}, "", 0, "a linked picture"},
      {"an option table shorter than its count",
       goodGroup,
       {shapeWith(kPib1, 5, kFullAnchor)},
       "",
       1,
       "declare 5 properties, 1 there"},
      {"a complex property longer than the options",
       goodGroup,
       {shapeWith(kPib1 + std::string("\x80\xC3\xFF\0\0\0", 6), 2, kFullAnchor)},
       "",
       1,
       "property 0x0380 declares 255 bytes"},
      {"a record longer than the drawing",
       goodGroup,
       {goodShape},
       withLength(art::record(0, 0, 0xF00D, ""), 0x00FFFFFF),
       1,
       "declares 16777215 bytes"},
      {"a drawing ending inside a header",
       goodGroup,
       {goodShape},
       "\x01\x02\x03",
       1,
       "ends inside a record header"},
  };
  for (const Case& c : cases) {
    RecordBuilder b = bookWithGroup(c.group);
    // The tail goes behind the finished drawing, so the lengths inside it do not count these
    // bytes.
    b.record(kMsoDrawing, art::sheetDrawing(c.shapes) + c.drawingTail);
    obj(b, 1);
    b.begin(0x0203).u16(3).u16(3).u16(15).f64(42).end();  // a cell after the drawing
    SheetRead r = readBook(b);
    // Damage of this kind is reported in the diagnostics while the read as a whole still succeeds.
    EXPECT_TRUE(r.result) << c.what;
    EXPECT_EQ(r.sheet().pictures().size(), c.pictures) << c.what;
    // The cell record follows the drawing, so finding it shows that the reader went on with the
    // sheet.
    EXPECT_TRUE(r.sheet().cells().store().contains(3, 3)) << c.what;
    // The sentences are joined because a case may give several diagnostics; the expected text may
    // stand in any of them.
    std::string all;
    for (const auto& d : r.result.diagnostics.items()) all += d.sentence() + "\n";
    EXPECT_NE(all.find(c.diagnostic), std::string::npos) << c.what << ":\n" << all;
  }
}

// Pictures must also be handed to the sheet when the stream simply runs out, not only on reaching
// an EOF record.
TEST(PictureRecords, ASheetCutShortBeforeItsEofKeepsItsPictures) {
  RecordBuilder b =
      bookWithGroup(art::drawingGroup({art::bse(art::bitmapBlip(0xF01E, 0x6E0, kPng))}));
  b.record(kMsoDrawing, art::sheetDrawing({art::pictureShape(1, kAnchor)}));
  obj(b, 1);
  SheetRead r(b);  // no EOF
  ASSERT_EQ(r.sheet().pictures().size(), 1u);
  EXPECT_EQ(r.sheet().pictures()[0].storeIndex, 1);
}

TEST(PictureRecords, InflatingStopsAtTheDeclaredSize) {
  // Four megabytes of zeros deflate to a few kilobytes; the blip declares 1000 bytes.
  const std::string zeros(size_t(4) << 20, '\0');
  const std::string stored = art::deflated(zeros);
  // 8224 is the most data one BIFF8 record holds, so a stream this small can still expand to
  // 4194304 bytes.
  ASSERT_LT(stored.size(), 8224u);
  RecordBuilder b = bookWithGroup(art::drawingGroup(
      {art::bse(art::metafileBlip(0xF01A, 0x3D4, 1000, stored, 0, {0, 0, 1, 1, 1, 1}))}));
  b.record(kMsoDrawing, art::sheetDrawing({art::pictureShape(1, kAnchor)}));
  SheetRead r = readBook(b);
  const auto& store = r.book().worksheets.images().entries();
  ASSERT_EQ(store.size(), 1u);
  // The output ends at the declared 1000 bytes and the picture is kept, not refused.
  EXPECT_EQ(store[0].contents().size(), 1000u);
  EXPECT_EQ(r.sheet().pictures().size(), 1u);
}

TEST(PictureRecords, InflatingIsBoundedPerPictureAndPerDrawingGroup) {
  // Each metafile declares and holds 1000 bytes; a read inflates at most 1000 bytes for
  // one and 2500 for all of them: the third and the one declaring 1001 bytes are refused.
  const std::string bytes(1000, 'm');
  const std::string fits =
      art::metafileBlip(0xF01A, 0x3D4, 1000, art::deflated(bytes), 0, {0, 0, 1, 1, 1, 1});
  const std::string larger =
      art::metafileBlip(0xF01A, 0x3D4, 1001, art::deflated(bytes + "m"), 0, {0, 0, 1, 1, 1, 1});
  // The order matters: the refused larger entry stands between two that fit, which shows whether
  // it uses up any of the shared budget.
  const std::string group =
      art::drawingGroup({art::bse(fits), art::bse(larger), art::bse(fits), art::bse(fits)});
  std::vector<biff::art::Problem> problems;
  // The limits are per picture, then for the whole group. Entry 1 brings the total to 1000, entry
  // 2 fails on its own size and adds nothing, entry 3 brings it to 2000, and entry 4 would make
  // 3000, over 2500. Had entry 2 been counted, entry 3 would have reached 3001 and been refused
  // too.
  auto slots = biff::art::readBlipStore(
      {reinterpret_cast<const uint8_t*>(group.data()), group.size()}, problems, {1000, 2500});
  // A refused blip leaves an empty slot, so the blips after it keep the numbers that shapes use.
  ASSERT_EQ(slots.size(), 4u);
  EXPECT_TRUE(slots[0] && slots[0]->bytes == bytes);
  EXPECT_FALSE(slots[1]);
  EXPECT_TRUE(slots[2] && slots[2]->bytes == bytes);
  EXPECT_FALSE(slots[3]);
  ASSERT_EQ(problems.size(), 2u);
  // Messages count blips from 1, so slots[1] is reported as blip 2.
  EXPECT_NE(problems[0].found.find("blip 2: a metafile declaring 1001 bytes"), std::string::npos);
  EXPECT_NE(problems[1].found.find("blip 4: a metafile declaring 1000 bytes"), std::string::npos);
}

TEST(PictureRecords, ADrawingGroupSplitOverRecordsIsJoined) {
  // A picture larger than a record: the group goes on in CONTINUE records.
  std::string big(20000, '\x5A');
  // Replaces as many bytes as it inserts, so the size stays 20000, which needs at least three
  // records of 8224 bytes.
  big.replace(0, kJpeg.size(), kJpeg);
  RecordBuilder b =
      bookWithGroup(art::drawingGroup({art::bse(art::bitmapBlip(0xF01D, 0x46A, big))}));
  b.record(kMsoDrawing, art::sheetDrawing({art::pictureShape(1, kAnchor)}));
  SheetRead r = readBook(b);
  EXPECT_TRUE(r.result.diagnostics.empty());
  ASSERT_EQ(r.book().worksheets.images().entries().size(), 1u);
  // Comparing the whole contents catches a byte lost or repeated where two records join.
  EXPECT_EQ(r.book().worksheets.images().entries()[0].contents(), big);
  EXPECT_EQ(r.sheet().pictures().size(), 1u);
}

// A workbook's read pictures go with its sheets: a second read into the same control holds
// only its own, and what it writes carries no picture of the first; a picture file a host
// added stays in the store (renumbered) and is found again by its path.
TEST(PictureRecords, ANewReadLeavesTheLastWorkbooksPicturesBehind) {
  const fs::path dir = scratchDir("pictures_reread");
  const fs::path first = dir / "first.xls", second = dir / "second.xls", added = dir / "a.png";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is read below.
  std::ofstream(first, std::ios::binary)
      << art::pictureWorkbook({art::bitmapBlip(0xF01D, 0x46A, kJpeg)});
  std::ofstream(second, std::ios::binary)
      << art::pictureWorkbook({art::bitmapBlip(0xF01E, 0x6E0, kPng)});
  std::ofstream(added, std::ios::binary) << kPng;
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
  ASSERT_TRUE(ctl->read(first.u16string()));
  // This reference is used across the second read, so a read has to empty and refill the store in
  // place.
  const CImageStore& store = ctl->workbook().worksheets.images();
  ASSERT_EQ(store.entries().size(), 1u);
  ASSERT_EQ(ctl->workbook().worksheets.at(0)->AddImage(added.u16string(), 0, 0, 1, 1, 0, 0, 0, 0),
            1);  // the sheet's second picture
  ASSERT_EQ(store.entries().size(), 2u);
  ASSERT_TRUE(ctl->read(second.u16string()));
  // Before this read the JPEG was entry 1 and a.png entry 2. The JPEG goes, a.png moves up to 1
  // and the new workbook's PNG becomes 2. The last two hold the same bytes yet stay separate
  // entries, so the file name is what tells them apart.
  ASSERT_EQ(store.entries().size(), 2u);
  EXPECT_EQ(store.entries()[0].fileName(), added.u16string());
  EXPECT_EQ(store.entries()[0].index(), 1);
  EXPECT_EQ(store.entries()[1].contents(), kPng);
  EXPECT_EQ(store.entries()[1].index(), 2);
  // The picture the host had placed went with the old sheet, although its file stays in the store.
  ASSERT_EQ(ctl->workbook().worksheets.at(0)->pictures().size(), 1u);
  // The new picture has to point at its entry's place after the renumbering, behind the host's
  // file.
  EXPECT_EQ(ctl->workbook().worksheets.at(0)->pictures()[0].storeIndex, 2);
  // Written and read back: the second workbook's picture and the host's file, not the JPEG.
  const fs::path written = dir / "written.xls";
  ASSERT_TRUE(ctl->write(written.u16string()));
  Ref<CKeldaCtrl> back = make<CKeldaCtrl>();
  ASSERT_TRUE(back->read(written.u16string()));
  for (const ImageEntry& e : back->workbook().worksheets.images().entries())
    EXPECT_NE(e.contents(), kJpeg);
  // The result is the new picture's position on the sheet counted from 0: the workbook's own
  // picture is 0, this one 1.
  EXPECT_EQ(ctl->workbook().worksheets.at(0)->AddImage(added.u16string(), 0, 0, 1, 1, 0, 0, 0, 0),
            1);
  EXPECT_EQ(store.entries().size(), 2u);  // the path found its entry again
}

}  // namespace
}  // namespace kelda::test
