// Pictures: the drawing group's blip store (MSODRAWINGGROUP records and their
// CONTINUE records) becomes image store entries, one per store entry that holds a
// picture; each sheet's drawing is gathered while the sheet is read, and at its end
// its picture shapes become the sheet's pictures. A sheet's drawing is the data of
// its MSODRAWING records and of the CONTINUE records right after one of them, after
// an OBJ or after a text box's TXO with its text and formatting runs: once a drawing
// record has overflowed, Excel goes on with the drawing in CONTINUE records. Other shapes
// (comments' boxes, charts, controls) are left to their own readers. What cannot be
// read of a drawing is said in a diagnostic; the rest of the workbook is read.
#include <string>
#include <vector>

#include "kelda/biff/office_art_read.h"
#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/records.h"
#include "kelda/model/workbook.h"

namespace kelda::biff {

namespace {

// Appends the record's data and that of the CONTINUE records (and further records
// numbered `same`) right after it.
void gather(RecordReader& in, const Record& r, uint16_t same, std::vector<uint8_t>& into) {
  into.insert(into.end(), r.data.begin(), r.data.end());
  while (in.peekNumber() == rec::kContinue || in.peekNumber() == same) {
    const Record more = in.next();
    into.insert(into.end(), more.data.begin(), more.data.end());
  }
}

void reportAll(CXLSRead& rd, const Record& r, std::vector<art::Problem>& problems) {
  for (auto& p : problems) rd.report(r, Severity::Warning, std::move(p.found), std::move(p.done));
}

}  // namespace

void onMsoDrawingGroup(CXLSRead& rd, const Record& r) {
  if (rd.version() < 6) return;  // drawings are BIFF8's
  std::vector<uint8_t> group;
  gather(rd.records(), r, rec::kMsoDrawingGroup, group);
  if (!rd.blipEntries().empty()) {
    rd.report(r, Severity::Warning, "a second drawing group", "not read");
    return;
  }
  std::vector<art::Problem> problems;
  auto slots = art::readBlipStore(group, problems);
  reportAll(rd, r, problems);
  CImageStore& store = rd.book().worksheets.images();
  std::vector<int32_t>& entries = rd.blipEntries();
  entries.assign(slots.size(), 0);
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i]) continue;
    art::StoredBlip& blip = *slots[i];
    entries[i] = store.add(ImageBytes(std::move(blip.bytes), blip.frame), blip.type).index();
  }
}

void onMsoDrawing(CXLSRead& rd, const Record& r) {
  if (rd.version() < 6) return;
  if (!rd.insideSheet()) {
    rd.report(r, Severity::Warning, "a sheet's drawing record outside a sheet", "skipped");
    return;
  }
  auto& memory = rd.sheetMemory();
  if (memory.drawing.empty()) memory.firstDrawing = {r.number, r.length, r.offset, {}};
  gather(rd.records(), r, rec::kContinue, memory.drawing);
}

void onTxo(CXLSRead& rd, const Record& r) {
  // The text and its formatting runs follow in CONTINUE records, when there is text.
  RecordReader& in = rd.records();
  if (rd.version() >= 6 && r.u16(10) > 0) {
    ContinuedData text(in, r, r.size());
    std::u16string chars;
    if (text.chars(chars, r.u16(10), false) && text.nextRecord()) text.skip(r.u16(12));
  }
  takeDrawingContinues(rd);
}

void takeDrawingContinues(CXLSRead& rd) {
  auto& memory = rd.sheetMemory();
  if (rd.version() < 6 || !rd.insideSheet() || memory.drawing.empty()) return;
  RecordReader& in = rd.records();
  while (in.peekNumber() == rec::kContinue) {
    const Record more = in.next();
    memory.drawing.insert(memory.drawing.end(), more.data.begin(), more.data.end());
  }
}

namespace {

// Places the pictures of the sheet's drawing on the sheet; returns how many.
uint32_t placePictures(CXLSRead& rd, const Record& eof) {
  auto& memory = rd.sheetMemory();
  if (memory.drawing.empty()) return 0;
  std::vector<art::Problem> problems;
  auto shapes = art::readPictureShapes(memory.drawing, problems);
  const std::vector<int32_t>& entries = rd.blipEntries();
  CWorksheet& sheet = rd.sheet(eof);
  uint32_t placed = 0;
  for (auto& shape : shapes) {
    const int32_t entry =
        shape.blip >= 1 && shape.blip <= entries.size() ? entries[shape.blip - 1] : 0;
    shape.placement.storeIndex = entry;
    if (entry != 0 && sheet.addPicture(std::move(shape.placement)))
      ++placed;
    else
      problems.push_back({"a picture showing blip " + std::to_string(shape.blip) +
                              ", which the drawing group does not hold",
                          "not read"});
  }
  reportAll(rd, memory.firstDrawing, problems);
  memory.drawing = {};
  return placed;
}

}  // namespace

void finishSheetDrawing(CXLSRead& rd, const Record& eof) {
  const uint32_t placed = placePictures(rd, eof);
  // Every picture object the drawing does not place on the sheet (one inside a group shape,
  // a linked one, one whose shape is damaged) is counted with what the model does not keep,
  // so that a write says it leaves it out.
  uint32_t& objects = rd.sheetMemory().pictureObjects;
  if (objects > placed) rd.book().unkept.add(UnkeptFeature::Picture, objects - placed);
  objects = 0;
}

}  // namespace kelda::biff
