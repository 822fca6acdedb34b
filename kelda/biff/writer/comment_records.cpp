#include "kelda/biff/writer/comment_records.h"

#include <algorithm>
#include <unordered_set>

#include "kelda/biff/writer/office_art.h"
#include "kelda/drawing/comment.h"
#include "kelda/model/worksheet.h"

namespace kelda::biff {

namespace {

using namespace rec;
constexpr uint16_t kSpContainer = 0xF004, kSp = 0xF00A, kOpt = 0xF00B, kClientAnchor = 0xF010,
                   kClientData = 0xF011, kClientTextbox = 0xF00D;
constexpr uint16_t kTextBox = 202;          // shape type
constexpr uint32_t kTextBoxShape = 0x0A00;  // has an anchor, has a shape type
// The OBJ's object type and common flags for a note: locked, printed, automatic line.
constexpr uint16_t kNoteObject = 0x0019, kNoteObjectFlags = 0x4011;
// OBJ subrecords.
constexpr uint16_t kCommonObjectData = 0x0015, kNoteStructure = 0x000D;
// TXO flags: left and top aligned, text locked.
constexpr uint16_t kTxoFlags = 0x0212;
// NOTE flags: the comment is shown at all times.
constexpr uint16_t kNoteShown = 0x0002;
// Group booleans of the shape: fUsefHidden set, with fHidden for a hidden comment.
constexpr uint32_t kShown = 0x00020000, kHidden = 0x00020002;

// The data of a note's shape container: the shape, its options, anchor, client data and
// client text box, each with its 8-byte header.
constexpr size_t kShapeContainerData = 16 + 68 + 26 + 8 + 8;
constexpr int32_t kRows = 65536, kCols = 256;

uint32_t cellKey(const CComment& c) {
  return uint32_t(c.Row()) << 8 | uint32_t(c.Col());
}

// The text as written: at most kMaxNoteText units (Text() is a copy).
std::u16string textOf(const CComment& c) {
  std::u16string text = c.Text();
  if (text.size() > kMaxNoteText) text.resize(kMaxNoteText);
  return text;
}

// Whether a text needs 16-bit characters: some unit is above 0xFF.
bool isWide(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0xFF; });
}

// The characters of a text, 16-bit or one byte each.
RecordWriter& characters(RecordWriter& r, std::u16string_view text, bool wide) {
  if (wide) return r.utf16(text);
  for (char16_t c : text) r.u8(uint8_t(c));
  return r;
}

std::u16string_view authorOf(const CComment& c) {
  return std::u16string_view(c.author()).substr(0, kMaxNoteAuthor);
}

}  // namespace

SheetNotes notesOf(const CWorksheet& sheet) {
  SheetNotes notes;
  const size_t room = sheet.pictures().size() < 65535 ? 65535 - sheet.pictures().size() : 0;
  std::unordered_set<uint32_t> cells;
  for (const Ref<CComment>& c : sheet.comments().elements()) {
    if (c->Row() < 0 || c->Row() >= kRows || c->Col() < 0 || c->Col() >= kCols) {
      ++notes.offGrid;
    } else if (!cells.insert(cellKey(*c)).second) {
      ++notes.sharedCell;
    } else if (notes.written.size() == room) {
      ++notes.pastObjects;
    } else {
      notes.written.push_back(c.get());
      notes.authorsCut += c->author().size() > kMaxNoteAuthor;
      notes.textsCut += c->Text().size() > kMaxNoteText;
    }
  }
  return notes;
}

std::string noteShape(const CComment& comment, uint32_t shapeId) {
  // Excel's place for a new note: from a quarter into the next column to a quarter into
  // the third after it, from the row above the cell to four rows below that (the top of
  // the sheet for a first-row cell), kept inside the grid.
  const auto col = uint16_t(std::min<int32_t>(comment.Col() + 1, kCols - 3));
  const bool firstRow = comment.Row() == 0;
  const auto row = uint16_t(std::min<int32_t>(firstRow ? 0 : comment.Row() - 1, kRows - 5));
  ArtBytes s;
  s.header(0xF, 0, kSpContainer, uint32_t(kShapeContainerData));
  s.header(2, kTextBox, kSp, 8).u32(shapeId).u32(kTextBoxShape);
  s.header(3, 10, kOpt, 60);
  s.u16(0x0080).u32(0);           // text id
  s.u16(0x008B).u32(2);           // text direction: by context
  s.u16(0x00BF).u32(0x00080008);  // text booleans: fit the text
  s.u16(0x0158).u32(0);           // connection sites: none
  s.u16(0x0181).u32(0x08000050);  // fill colour: the note's (palette entry 80)
  s.u16(0x0183).u32(0x08000050);  // fill back colour: the same
  s.u16(0x01BF).u32(0x00100010);  // fill booleans
  s.u16(0x0201).u32(0);           // shadow colour: black
  s.u16(0x023F).u32(0x00030003);  // shadow booleans: a shadow
  s.u16(0x03BF).u32(comment.visible() ? kShown : kHidden);
  s.header(0, 0, kClientAnchor, 18).u16(3);  // neither moves nor sizes with the cells
  s.u16(col).u16(240).u16(row).u16(firstRow ? 30 : 105);
  s.u16(uint16_t(col + 2)).u16(240).u16(uint16_t(row + 4)).u16(firstRow ? 120 : 196);
  s.header(0, 0, kClientData, 0);
  // The container's data is as long as these bytes: their 8-byte header out, the client
  // text box in.
  static_assert(kShapeContainerData == kNoteShapeBytes);
  return s.bytes();
}

std::array<uint8_t, 16> noteGuid(size_t sheetPosition, uint16_t objectId) {
  // Two FNV-1a hashes of the sheet and object: stable, and distinct for the comments of
  // a workbook; marked as a GUID of a kind of its own (version 8, RFC 4122 variant).
  std::array<uint8_t, 16> guid{};
  const uint64_t key = uint64_t(sheetPosition) << 16 | objectId;
  for (size_t half = 0; half < 2; ++half) {
    uint64_t h = 0xCBF29CE484222325ull ^ (half + 1);
    for (size_t i = 0; i < 8; ++i) h = (h ^ ((key >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
    for (size_t i = 0; i < 8; ++i) guid[8 * half + i] = uint8_t(h >> (8 * i));
  }
  guid[7] = uint8_t((guid[7] & 0x0F) | 0x80);
  guid[8] = uint8_t((guid[8] & 0x3F) | 0x80);
  return guid;
}

void writeNoteObject(RecordStream& out, const CComment& comment, uint16_t objectId,
                     const std::array<uint8_t, 16>& guid) {
  out.record(kObj, 52, [&](RecordWriter& r) {
    r.u16(kCommonObjectData).u16(18).u16(kNoteObject).u16(objectId).u16(kNoteObjectFlags);
    r.zeros(12);
    r.u16(kNoteStructure).u16(22).bytes(guid.data(), guid.size()).u16(0).u32(0);  // not shared
    r.u16(0x0000).u16(0);                                                         // end
  });
  out.record(kMsoDrawing, 8, [](RecordWriter& r) { r.u16(0).u16(kClientTextbox).u32(0); });

  const std::u16string text = textOf(comment);
  const uint16_t runs = text.empty() ? 0 : 16;
  out.record(kTxo, 18, [&](RecordWriter& r) {
    r.u16(kTxoFlags).u16(0).zeros(6).u16(uint16_t(text.size())).u16(runs).zeros(4);
  });
  if (text.empty()) return;
  // Each CONTINUE of the text starts with the option byte: 16-bit characters. (Excel writes a
  // text whose units all fit one byte a character; POI, reading such a text from an encrypted
  // copy after many other files in one run, was seen to run out of memory, so texts stay
  // 16-bit.)
  constexpr size_t kPerRecord = (kMaxRecordData - 1) / 2;
  for (size_t at = 0; at < text.size(); at += kPerRecord) {
    const std::u16string_view part = std::u16string_view(text).substr(at, kPerRecord);
    out.record(kContinue, 1 + 2 * part.size(), [&](RecordWriter& r) { r.u8(1).utf16(part); });
  }
  // The formatting runs: the whole text in the first font, then the run that ends it.
  out.record(kContinue, runs, [&](RecordWriter& r) {
    r.u16(0).u16(0).zeros(4);
    r.u16(uint16_t(text.size())).zeros(6);
  });
}

void writeNotes(RecordStream& out, const SheetNotes& notes, uint16_t firstObjectId) {
  uint16_t objectId = firstObjectId;
  for (const CComment* c : notes.written) {
    const std::u16string_view author = authorOf(*c);
    const bool wide = isWide(author);
    out.record(kNote, 12 + (wide ? 2 : 1) * author.size(), [&](RecordWriter& r) {
      r.u16(uint16_t(c->Row())).u16(uint16_t(c->Col())).u16(c->visible() ? kNoteShown : 0);
      r.u16(objectId++).u16(uint16_t(author.size())).u8(wide ? 1 : 0);
      characters(r, author, wide).u8(0);  // and the pad byte
    });
  }
}

}  // namespace kelda::biff
