// Comments: BIFF8 notes (an OBJ with a note structure, the text box's TXO and its
// CONTINUE records, and the NOTE that places it on a cell) and the self-contained
// NOTE records of BIFF2-BIFF7.
#include <algorithm>
#include <string>
#include <vector>

#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/text.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/records.h"
#include "kelda/drawing/comment.h"
#include "kelda/model/worksheet.h"

namespace kelda::biff {

namespace {

// OBJ subrecords.
constexpr uint16_t kCommonObjectData = 0x0015;
constexpr uint16_t kNoteStructure = 0x000D;
// NOTE flags: the comment is shown at all times.
constexpr uint16_t kNoteShown = 0x0002;

// Consumes the next record when it has the number expected; a record of another
// number is left for the driver.
bool nextIs(RecordReader& in, uint16_t number, Record& into) {
  if (in.peekNumber() != number) return false;
  into = in.next();
  return true;
}

// The text of a note's text box: the drawing record of the box, the TXO with the
// length, the CONTINUE records with the characters (each led by a byte saying
// whether they are 16-bit), then the CONTINUE with the formatting runs. The text
// read so far is kept when a record is missing. The box's drawing is an MSODRAWING,
// or a CONTINUE when an earlier drawing record of the sheet overflowed.
std::u16string noteText(CXLSRead& rd) {
  RecordReader& in = rd.records();
  Record r;
  if (!nextIs(in, rec::kMsoDrawing, r) && !nextIs(in, rec::kContinue, r)) return {};
  if (!nextIs(in, rec::kTxo, r)) return {};
  const size_t length = r.u16(10);
  std::u16string text;
  if (length == 0) return text;
  // The TXO holds none of the characters: they start in the CONTINUE after it.
  ContinuedData chars(in, r, r.size());
  if (chars.chars(text, length, false)) {
    chars.nextRecord();  // the formatting runs
  } else {
    rd.report(
        r, Severity::Warning,
        "holds " + std::to_string(text.size()) + " of " + std::to_string(length) + " characters",
        "the comment's text is cut short");
  }
  return text;
}

}  // namespace

void onObj(CXLSRead& rd, const Record& r) {
  CWorksheet& sheet = rd.sheet(r);
  if (rd.version() < 6) {  // older objects carry no notes
    if (rd.version() >= 4) countObject(rd, r.u16(4), r.u16(8));
    return;
  }
  uint16_t objectId = 0;
  for (size_t at = 0; at + 4 <= r.size(); at += 4 + r.u16(at + 2)) {
    const uint16_t type = r.u16(at);
    if (type == kCommonObjectData) {
      objectId = r.u16(at + 4 + 2);
      countObject(rd, r.u16(at + 4), r.u16(at + 4 + 4));
    } else if (type == kNoteStructure) {
      auto comment = make<CComment>(noteText(rd), 0, 0);
      comment->setObjectId(objectId);
      rd.sheetMemory().commentsByObjectId.try_emplace(objectId, comment.get());
      sheet.comments().append(std::move(comment));
      break;
    }
  }
  takeDrawingContinues(rd);
}

void onNote(CXLSRead& rd, const Record& r) {
  CWorksheet& sheet = rd.sheet(r);
  if (rd.version() >= 6) {  // places the comment its OBJ made
    const auto& byObjectId = rd.sheetMemory().commentsByObjectId;
    if (auto it = byObjectId.find(r.u16(6)); it != byObjectId.end()) {
      it->second->SetRow(r.u16(0));
      it->second->SetCol(r.u16(2) & 0xFF);
      it->second->setVisible(r.u16(4) & kNoteShown);
      if (r.size() >= 11) it->second->setAuthor(decodeUnicode(r, 10, r.u16(8)));
    }
    return;
  }
  // The length counts bytes of the file's code page; the text is converted whole,
  // so that a character split between records stays one.
  size_t remaining = r.u16(4);
  auto first = r.bytes(6, remaining);
  std::vector<uint8_t> bytes(first.begin(), first.end());
  remaining -= first.size();
  // A longer text goes on in NOTE records whose row is 0xFFFF.
  RecordReader& in = rd.records();
  while (remaining > 0 && in.peekNumber() == rec::kNote) {
    const size_t resume = in.tell();
    const Record more = in.next();
    if (more.u16(0) != 0xFFFF) {
      in.seek(resume);
      break;
    }
    auto part = more.bytes(6, std::min<size_t>(more.u16(4), remaining));
    bytes.insert(bytes.end(), part.begin(), part.end());
    remaining -= part.size();
  }
  if (remaining > 0)
    rd.report(r, Severity::Warning,
              "holds " + std::to_string(bytes.size()) + " of " +
                  std::to_string(bytes.size() + remaining) + " bytes of text",
              "the comment's text is cut short");
  std::u16string text = rd.text8(bytes);
  sheet.comments().append(make<CComment>(std::move(text), r.u16(0), r.u16(2) & 0xFF));
}

}  // namespace kelda::biff
