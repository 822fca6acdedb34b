// Comments written into BIFF8: the records of one note byte for byte, notes and pictures in
// one sheet drawing with ids that agree with the drawing group, long texts cut into CONTINUE
// records, what a file cannot hold, and a workbook of comments read back by our reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/writer/xls_write.h"
#include "kelda/biff/xls_stream.h"
#include "kelda/drawing/comment.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/paths.h"
#include "tests/writer/comment_book.h"
#include "tests/writer/written.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kMsoDrawing = 0x00EC, kObj = 0x005D, kTxo = 0x01B6, kContinue = 0x003C,
                   kNote = 0x001C, kWindow2 = 0x023E, kBof = 0x0809;

// The records of substream `n` (0 the globals).
std::vector<Rec> substream(std::string_view stream, size_t n) {
  std::vector<Rec> out;
  size_t bofs = 0;
  for (auto& r : recordsOf(stream)) {
    if (r.type == kBof) ++bofs;
    if (bofs == n + 1) out.push_back(std::move(r));
  }
  return out;
}

Ref<CComment> comment(std::u16string text, int32_t row, int32_t col, std::u16string author = {},
                      bool shown = false) {
  auto c = make<CComment>(std::move(text), row, col);
  c->setAuthor(std::move(author));
  c->setVisible(shown);
  return c;
}

TEST(WrittenComments, OneNoteByteForByte) {
  auto ctl = newBook();
  ctl->Worksheets()->at(0)->comments().append(comment(u"Hi", 0, 1, u"Ann", true));
  auto records = substream(streamOf(*ctl), 1);
  std::vector<uint16_t> types;
  std::vector<const std::string*> data;
  for (const auto& r : records)
    if (r.type == kMsoDrawing || r.type == kObj || r.type == kTxo || r.type == kContinue ||
        r.type == kNote || r.type == kWindow2) {
      types.push_back(r.type);
      data.push_back(&r.data);
    }
  // The shape, its OBJ, the text box, TXO, text, runs; after the drawing the NOTE, then the
  // window.
  ASSERT_EQ(types, (std::vector<uint16_t>{kMsoDrawing, kObj, kMsoDrawing, kTxo, kContinue,
                                          kContinue, kNote, kWindow2}));
  auto at = [&](size_t i) -> const std::string& { return *data[i]; };
  const std::string& drawing = at(0);
  // After the drawing, group and group shape (80 bytes), the text box shape.
  ASSERT_EQ(drawing.size(), 80u + 126u);
  EXPECT_EQ(u32At(drawing, 4), 80u + 126u + 8u - 8u);  // the drawing counts the text box too
  EXPECT_EQ(drawing.substr(80),
            bytes({
                0x0F, 0x00, 0x04, 0xF0, 0x7E, 0x00, 0x00, 0x00,  // shape container, 126 bytes
                0xA2, 0x0C, 0x0A, 0xF0, 0x08, 0x00, 0x00, 0x00,  // shape, text box (202)
                0x01, 0x04, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00,  // id 1025, anchor and type
                0xA3, 0x00, 0x0B, 0xF0, 0x3C, 0x00, 0x00, 0x00,  // options, 10 properties
                0x80, 0x00, 0x00, 0x00, 0x00, 0x00,              // text id
                0x8B, 0x00, 0x02, 0x00, 0x00, 0x00,              // text direction: by context
                0xBF, 0x00, 0x08, 0x00, 0x08, 0x00,              // text booleans
                0x58, 0x01, 0x00, 0x00, 0x00, 0x00,              // connection sites: none
                0x81, 0x01, 0x50, 0x00, 0x00, 0x08,              // fill colour 80
                0x83, 0x01, 0x50, 0x00, 0x00, 0x08,              // fill back colour 80
                0xBF, 0x01, 0x10, 0x00, 0x10, 0x00,              // fill booleans
                0x01, 0x02, 0x00, 0x00, 0x00, 0x00,              // shadow colour
                0x3F, 0x02, 0x03, 0x00, 0x03, 0x00,              // shadow booleans
                0xBF, 0x03, 0x00, 0x00, 0x02, 0x00,              // group booleans: not hidden
                0x00, 0x00, 0x10, 0xF0, 0x12, 0x00, 0x00, 0x00,  // client anchor
                0x03, 0x00,                                      // fixed
                0x02, 0x00, 0xF0, 0x00, 0x00, 0x00, 0x1E, 0x00,  // C, 240; row 1, 30
                0x04, 0x00, 0xF0, 0x00, 0x04, 0x00, 0x78, 0x00,  // E, 240; row 5, 120
                0x00, 0x00, 0x11, 0xF0, 0x00, 0x00, 0x00, 0x00,  // client data
            }));
  const std::string& obj = at(1);
  ASSERT_EQ(obj.size(), 52u);
  EXPECT_EQ(obj.substr(0, 26), bytes({
                                   0x15, 0x00, 0x12, 0x00,  // common object data, 18 bytes
                                   0x19, 0x00,              // a note
                                   0x01, 0x00,              // object id 1
                                   0x11, 0x40,              // locked, printed, automatic line
                                   0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0,  //
                                   0x0D, 0x00, 0x16, 0x00,  // note structure, 22
                               }));
  EXPECT_EQ(obj.substr(26 + 16), bytes({
                                     0x00, 0x00,              // not shared
                                     0x00, 0x00, 0x00, 0x00,  // unused
                                     0x00, 0x00, 0x00, 0x00,  // end
                                 }));
  const std::string guid = obj.substr(26, 16);
  EXPECT_NE(guid, std::string(16, '\0'));
  EXPECT_EQ(uint8_t(guid[7]) >> 4, 8);      // its own kind of GUID
  EXPECT_EQ(uint8_t(guid[8]) >> 6, 0b10u);  // RFC 4122 variant
  EXPECT_EQ(at(2), bytes({0x00, 0x00, 0x0D, 0xF0, 0x00, 0x00, 0x00, 0x00}));  // client text box
  EXPECT_EQ(at(3), bytes({
                       0x12, 0x02,              // left, top, locked text
                       0x00, 0x00,              // not rotated
                       0, 0, 0, 0, 0, 0,        //
                       0x02, 0x00,              // 2 characters
                       0x10, 0x00,              // 16 bytes of runs
                       0x00, 0x00, 0x00, 0x00,  //
                   }));
  EXPECT_EQ(at(4), bytes({0x01, 'H', 0, 'i', 0}));  // 16-bit characters
  EXPECT_EQ(at(5), bytes({
                       0x00, 0x00, 0x00, 0x00, 0, 0, 0, 0,  // from 0 in font 0
                       0x02, 0x00, 0x00, 0x00, 0, 0, 0, 0,  // the end of the text
                   }));
  EXPECT_EQ(at(6), bytes({
                       0x00, 0x00, 0x01, 0x00,  // B1
                       0x02, 0x00,              // shown
                       0x01, 0x00,              // object id 1
                       0x03, 0x00, 0x00,        // 3 characters, one byte each
                       'A', 'n', 'n', 0x00      // and the pad byte
                   }));
}

// Where a note's box goes: beside its cell, inside the grid at the sheet's edges.
TEST(WrittenComments, TheBoxLiesBesideItsCell) {
  const struct {
    int32_t row, col;
    std::array<uint16_t, 8> anchor;  // left col, dx, top row, dy, right col, dx, bottom row, dy
  } cases[] = {
      {0, 1, {2, 240, 0, 30, 4, 240, 4, 120}},
      {1, 1, {2, 240, 0, 105, 4, 240, 4, 196}},
      {2, 1, {2, 240, 1, 105, 4, 240, 5, 196}},
      {65535, 255, {253, 240, 65531, 105, 255, 240, 65535, 196}},
  };
  for (const auto& c : cases) {
    auto ctl = newBook();
    ctl->Worksheets()->at(0)->comments().append(comment(u"x", c.row, c.col));
    auto drawings = recordsOf(streamOf(*ctl), kMsoDrawing);
    ASSERT_FALSE(drawings.empty());
    const std::string& d = drawings[0].data;
    std::array<uint16_t, 8> anchor{};
    const size_t at = d.size() - 8 - 16;  // before the client data
    for (size_t i = 0; i < 8; ++i) anchor[i] = u16At(d, at + 2 * i);
    EXPECT_EQ(anchor, c.anchor) << c.row << "," << c.col;
    EXPECT_EQ(u16At(d, at - 2), 3);  // neither moves nor sizes with the cells
  }
}

TEST(WrittenComments, PicturesAndNotesShareTheSheetDrawing) {
  auto ctl = newBook({u"A", u"B", u"C"});
  const std::string png = (fs::path(KELDA_SOURCE_DIR) / "tests/writer/data/gradient.png").string();
  auto& sheets = *ctl->Worksheets();
  sheets.at(0)->AddImage(fromUtf8(png), 0, 0, 1, 1, 0, 0, 0, 0);
  sheets.at(0)->AddImage(fromUtf8(png), 3, 3, 4, 4, 0, 0, 0, 0);
  sheets.at(0)->comments().append(comment(u"one", 5, 0));
  sheets.at(0)->comments().append(comment(u"two", 6, 0));
  sheets.at(1)->comments().append(comment(u"alone", 0, 0));
  const std::string stream = streamOf(*ctl);

  std::string group;
  for (const auto& r : substream(stream, 0))
    if (r.type == 0x00EB || (r.type == kContinue && !group.empty())) group += r.data;
  ASSERT_GT(group.size(), 8u + 16u + 8u);
  EXPECT_EQ(u16At(group, 8 + 2), 0xF006);
  EXPECT_EQ(group.substr(16, 32), bytes({
                                      0x02, 0x08, 0x00, 0x00,  // largest id 2049, plus 1
                                      0x03, 0x00, 0x00, 0x00,  // two clusters, plus 1
                                      0x07, 0x00, 0x00, 0x00,  // 5 + 2 shapes
                                      0x02, 0x00, 0x00, 0x00,  // 2 drawings
                                      0x01, 0x00, 0x00, 0x00,  // cluster 1: drawing 1,
                                      0x05, 0x00, 0x00, 0x00,  //   ids 1024-1028
                                      0x02, 0x00, 0x00, 0x00,  // cluster 2: drawing 2,
                                      0x02, 0x00, 0x00, 0x00,  //   ids 2048-2049
                                  }));

  const struct {
    size_t substream;
    uint32_t shapes, lastId;
    std::vector<uint16_t> objectTypes, noteIds;
  } cases[] = {
      {1, 5, 1028, {8, 8, 0x19, 0x19}, {3, 4}},
      {2, 2, 2049, {0x19}, {1}},
      {3, 0, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.substream);
    std::string drawing;
    std::vector<uint16_t> objectTypes, objectIds, noteIds;
    for (const auto& r : substream(stream, c.substream)) {
      if (r.type == kMsoDrawing) drawing += r.data;
      if (r.type == kObj) {
        objectTypes.push_back(u16At(r.data, 4));
        objectIds.push_back(u16At(r.data, 6));
      }
      if (r.type == kNote) noteIds.push_back(u16At(r.data, 6));
    }
    EXPECT_EQ(objectTypes, c.objectTypes);
    EXPECT_EQ(noteIds, c.noteIds);
    if (c.shapes == 0) {
      EXPECT_TRUE(drawing.empty());
      continue;
    }
    EXPECT_EQ(u32At(drawing, 4) + 8, drawing.size());  // the drawing spans every MSODRAWING
    EXPECT_EQ(u32At(drawing, 8 + 8), c.shapes);        // FDG
    EXPECT_EQ(u32At(drawing, 8 + 12), c.lastId);
    for (size_t i = 0; i < objectIds.size(); ++i) EXPECT_EQ(objectIds[i], i + 1);
  }
}

// A text goes on in CONTINUE records of at most 8,224 bytes, each led by the option byte of
// 16-bit characters; an empty text has no CONTINUE records at all.
TEST(WrittenComments, TextsInContinueRecords) {
  const struct {
    size_t length;
    char16_t unit;
    std::vector<size_t> continues;  // lengths of the text records, then the runs'
    uint16_t runs;
  } cases[] = {
      {0, u'a', {}, 0},
      {1, u'\u00E9', {3, 16}, 16},
      {4111, u'\u00E9', {8223, 16}, 16},
      {4112, u'a', {8223, 3, 16}, 16},
      {1, u'\u6CE8', {3, 16}, 16},
      {4111, u'\u6CE8', {8223, 16}, 16},
      {4112, u'\u6CE8', {8223, 3, 16}, 16},
      {10000, u'\u6CE8', {8223, 8223, 1 + 2 * (10000 - 2 * 4111), 16}, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    auto ctl = newBook();
    std::u16string text(c.length, c.unit);
    ctl->Worksheets()->at(0)->comments().append(comment(text, 2, 2));
    std::vector<size_t> continues;
    uint16_t cch = 0, runs = 0;
    std::u16string found;
    for (const auto& r : substream(streamOf(*ctl), 1)) {
      if (r.type == kTxo) {
        cch = u16At(r.data, 10);
        runs = u16At(r.data, 12);
      }
      if (r.type == kContinue) {
        continues.push_back(r.data.size());
        if (continues.size() == 1 + (c.length - 1) / 4111 + 1) continue;  // the runs
        EXPECT_EQ(r.data[0], 1);
        for (size_t i = 1; i + 1 < r.data.size(); i += 2) found += char16_t(u16At(r.data, i));
      }
    }
    EXPECT_EQ(cch, c.length);
    EXPECT_EQ(runs, c.runs);
    EXPECT_EQ(continues, c.continues);
    EXPECT_EQ(found, text);
  }
}

// What a file cannot hold is left out and said; what it can is read back as it was.
TEST(WrittenComments, WhatTheFileCannotHoldIsSaid) {
  const std::u16string longAuthor(60, u'a'), longText(70000, u'x');
  const struct {
    const char* what;
    std::vector<std::tuple<std::u16string, int32_t, int32_t, std::u16string>> comments;
    std::string notWritten;
    std::vector<std::tuple<std::u16string, int32_t, int32_t, std::u16string>> readBack;
  } cases[] = {
      {"on the grid's last cell", {{u"end", 65535, 255, u""}}, "", {{u"end", 65535, 255, u""}}},
      {"below and right of the grid, and before it",
       {{u"below", 65536, 0, u""}, {u"right", 0, 256, u""}, {u"above", -1, 0, u""}},
       "3 comments outside the 65,536 x 256 grid",
       {}},
      {"two on one cell: the first is kept",
       {{u"first", 3, 3, u""}, {u"second", 3, 3, u""}, {u"third", 3, 3, u""}},
       "2 comments on a cell that has one already",
       {{u"first", 3, 3, u""}}},
      {"a long author is cut",
       {{u"t", 1, 1, longAuthor}},
       "the end of a comment author over 54 characters",
       {{u"t", 1, 1, longAuthor.substr(0, 54)}}},
      {"a long text is cut",
       {{longText, 1, 1, u""}},
       "the end of a comment over 65,535 characters",
       {{longText.substr(0, 65535), 1, 1, u""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto ctl = newBook();
    for (const auto& [text, row, col, author] : c.comments)
      ctl->Worksheets()->at(0)->comments().append(comment(text, row, col, author));
    EXPECT_EQ(CXLSWrite::notWritten(ctl->workbook()), c.notWritten);
    const std::string stream = streamOf(*ctl);
    auto back = make<CKeldaCtrl>();
    ASSERT_TRUE(biff::CXLSRead(back->workbook()).readBytes(stream));
    const CComments& read = back->Worksheets()->at(0)->comments();
    ASSERT_EQ(read.size(), c.readBack.size());
    for (size_t i = 0; i < read.size(); ++i) {
      const auto& [text, row, col, author] = c.readBack[i];
      EXPECT_EQ(read.at(i)->Text(), text);
      EXPECT_EQ(read.at(i)->Row(), row);
      EXPECT_EQ(read.at(i)->Col(), col);
      EXPECT_EQ(read.at(i)->author(), author);
    }
  }
}

// The comment workbook written and read back by our reader: every comment as it was, and
// the pictures beside them.
TEST(WrittenComments, OurReaderReadsBackEveryComment) {
  CommentBook book = makeCommentBook();
  auto back = make<CKeldaCtrl>();
  ASSERT_TRUE(biff::CXLSRead(back->workbook()).readBytes(streamOf(*book.ctl)));
  EXPECT_EQ(back->Diagnostics()->Count(), 0);
  std::vector<CommentBook::Note> found;
  for (size_t s = 0; s < back->Worksheets()->size(); ++s)
    for (const Ref<CComment>& c : back->Worksheets()->at(s)->comments().elements())
      found.push_back({s, c->Row(), c->Col(), c->author(), c->visible(), c->Text()});
  EXPECT_EQ(found, book.notes);
  EXPECT_EQ(back->Worksheets()->at(book.pictureSheet)->pictures().size(), 2u);
}

// Each comment costs its records and no more: the shape (126 bytes), OBJ (52), text box (8),
// TXO (18), the text's CONTINUE (1 + 2 per character), the runs (16) and NOTE (12 + a byte per
// character of an ASCII author), each with its 4-byte header; the drawing and its group once.
TEST(WrittenComments, EachCommentCostsItsRecords) {
  auto plain = newBook();
  const size_t before = streamOf(*plain).size();
  constexpr size_t kComments = 20000;
  auto ctl = newBook();
  CComments& comments = ctl->Worksheets()->at(0)->comments();
  for (size_t i = 0; i < kComments; ++i)
    comments.append(comment(u"abc", int32_t(i / 200), int32_t(i % 200), u"Al"));
  const size_t perComment =
      (4 + 126) + (4 + 52) + (4 + 8) + (4 + 18) + (4 + 1 + 2 * 3) + (4 + 16) + (4 + 12 + 2);
  const size_t after = streamOf(*ctl).size();
  EXPECT_GE(after, before + kComments * perComment);
  EXPECT_LE(after, before + kComments * perComment + 1024);
}

// The records of the notes of one sheet, in stream order.
struct NoteRecords {
  std::vector<std::string> shapes, objs, txos, texts, notes;  // texts: the CONTINUE after TXO
};

NoteRecords noteRecords(std::string_view stream, size_t sheet) {
  NoteRecords out;
  uint16_t previous = 0;
  for (const auto& r : substream(stream, sheet)) {
    if (r.type == kContinue && previous == kTxo) out.texts.push_back(r.data);
    previous = r.type;
    if (r.type == kMsoDrawing) {
      // A text box shape: its container starts 8 bytes before the shape record.
      const size_t at = r.data.find(bytes({0xA2, 0x0C, 0x0A, 0xF0}));
      if (at != std::string::npos && at >= 8) out.shapes.push_back(r.data.substr(at - 8));
    }
    if (r.type == kObj && u16At(r.data, 4) == 0x19) out.objs.push_back(r.data);
    if (r.type == kTxo) out.txos.push_back(r.data);
    if (r.type == kNote) out.notes.push_back(r.data);
  }
  return out;
}

// The options of a shape container, id to value, without the text id (Excel's own handle).
std::map<uint16_t, uint32_t> shapeOptions(std::string_view shape) {
  std::map<uint16_t, uint32_t> out;
  const size_t opt = 8 + 16;  // after the container header and the shape record
  const size_t count = u16At(shape, opt) >> 4;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t id = u16At(shape, opt + 8 + 6 * i);
    if ((id & 0x3FFF) != 0x0080) out[id] = u32At(shape, opt + 8 + 6 * i + 2);
  }
  return out;
}

// A corpus file Excel wrote, read and written again: each note's records agree with Excel's
// field by field, but for what Excel leaves to chance (the text id, unused bytes, GUIDs) and
// what we write our own way (the text in 16-bit characters, one formatting run where Excel
// gives the author's name a bold one).
TEST(WrittenComments, FieldsAgreeWithExcels) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  const fs::path path = corpusDir() / "poi__SimpleWithComments.xls";
  CXLSStream file;
  ASSERT_NE(file.open(path.string()), 0) << file.lastError();
  const std::string excel(file.data());
  auto ctl = make<CKeldaCtrl>();
  ASSERT_TRUE(ctl->read(fromUtf8(path.string())));
  const std::string ours = streamOf(*ctl);
  const NoteRecords a = noteRecords(excel, 1), b = noteRecords(ours, 1);
  ASSERT_EQ(a.notes.size(), 3u);
  for (const auto* list : {&b.shapes, &b.objs, &b.txos, &b.notes}) ASSERT_EQ(list->size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The shape: its flags, options and anchor, and the client data after it.
    EXPECT_EQ(a.shapes[i].substr(0, 8), b.shapes[i].substr(0, 8));    // container and length
    EXPECT_EQ(a.shapes[i].substr(8, 4), b.shapes[i].substr(8, 4));    // text box shape record
    EXPECT_EQ(a.shapes[i].substr(16, 8), b.shapes[i].substr(16, 8));  // id and flags
    EXPECT_EQ(shapeOptions(a.shapes[i]), shapeOptions(b.shapes[i]));
    const size_t anchor = 8 + 16 + 8 + 60;
    EXPECT_EQ(a.shapes[i].substr(anchor, 26 + 8), b.shapes[i].substr(anchor, 26 + 8));
    // OBJ: common data up to the flags, the note structure's header and shared flag, the end.
    const std::string &objA = a.objs[i], &objB = b.objs[i];
    EXPECT_EQ(objA.size(), objB.size());
    EXPECT_EQ(objA.substr(0, 10), objB.substr(0, 10));
    EXPECT_EQ(objA.substr(22, 4), objB.substr(22, 4));
    EXPECT_EQ(objA.substr(42, 2), objB.substr(42, 2));
    EXPECT_EQ(objA.substr(48), objB.substr(48));
    // TXO: flags, rotation, the reserved fields and the length; not the runs' length.
    EXPECT_EQ(a.txos[i].substr(0, 12), b.txos[i].substr(0, 12));
    EXPECT_EQ(a.txos[i].substr(14), b.txos[i].substr(14));
    EXPECT_EQ(u16At(a.txos[i], 12) % 8, 0);
    EXPECT_EQ(u16At(b.txos[i], 12), 16);
    // The text: Excel's one byte a character, ours 16-bit.
    ASSERT_EQ(b.texts.size(), 3u);
    ASSERT_EQ(a.texts[i][0], 0);
    ASSERT_EQ(b.texts[i].size(), 1 + 2 * (a.texts[i].size() - 1));
    for (size_t k = 1; k < a.texts[i].size(); ++k)
      EXPECT_EQ(u16At(b.texts[i], 1 + 2 * (k - 1)), uint8_t(a.texts[i][k]));
    // NOTE: all of it but the pad byte, which Excel does not always clear.
    const std::string &noteA = a.notes[i], &noteB = b.notes[i];
    ASSERT_EQ(noteA.size(), noteB.size());
    EXPECT_EQ(noteA.substr(0, noteA.size() - 1), noteB.substr(0, noteB.size() - 1));
    EXPECT_EQ(noteB.back(), 0);
  }
}

}  // namespace
}  // namespace kelda::test
