// The drawing group of the globals and the sheet drawings with their picture OBJ
// records and comment text boxes. Sheet drawing n (counting the sheets that have
// pictures or comments) has drawing id n and its own shape-id clusters; the group lists
// every cluster with its drawing.
#include <algorithm>

#include "kelda/biff/writer/comment_records.h"
#include "kelda/biff/writer/continued_record.h"
#include "kelda/biff/writer/emit.h"
#include "kelda/biff/writer/office_art.h"
#include "kelda/model/worksheet.h"
#include "kelda/model/worksheets.h"

namespace kelda::biff {

namespace {

using namespace rec;
constexpr uint16_t kDggContainer = 0xF000, kBStoreContainer = 0xF001, kDgContainer = 0xF002,
                   kSpgrContainer = 0xF003, kSpContainer = 0xF004, kDgg = 0xF006, kDg = 0xF008,
                   kSpgr = 0xF009, kSp = 0xF00A, kOpt = 0xF00B, kClientAnchor = 0xF010,
                   kClientData = 0xF011, kSplitMenuColors = 0xF11E;
constexpr uint16_t kPictureFrame = 75;                            // shape type
constexpr uint32_t kGroupShape = 0x0005, kPictureShape = 0x0A00;  // group+patriarch; anchor+type

// The drawing group: drawing ids, clusters and shape counts, the blip store with
// every image store entry, the default shape options and the split menu colours.
std::string drawingGroup(const CWorksheets& sheets, const std::vector<SheetDrawingIds>& plan) {
  const auto& entries = sheets.images().entries();
  std::vector<uint32_t> uses(entries.size(), 0);
  for (size_t i = 0; i < sheets.size(); ++i)
    for (const Picture& p : sheets.at(i)->pictures())
      if (p.storeIndex >= 1 && size_t(p.storeIndex) <= uses.size())
        ++uses[size_t(p.storeIndex - 1)];

  uint32_t clusters = 0, shapes = 0, drawings = 0, maxId = 0;
  ArtBytes idcls;
  for (const auto& d : plan) {
    if (d.drawingId == 0) continue;
    ++drawings;
    shapes += d.shapes;
    maxId = std::max(maxId, d.shapeId(d.shapes - 1));
    for (uint32_t c = 0; c < d.clusters(); ++c) {
      idcls.u32(d.drawingId).u32(std::min<uint32_t>(1024, d.shapes - 1024 * c));
      ++clusters;
    }
  }
  ArtBytes dgg;
  dgg.header(0, 0, kDgg, uint32_t(16 + idcls.size()));
  dgg.u32(maxId + 1).u32(clusters + 1).u32(shapes).u32(drawings).append(idcls.bytes());

  ArtBytes store;
  for (size_t i = 0; i < entries.size(); ++i) store.append(blipStoreEntry(entries[i], uses[i]));

  ArtBytes rest;
  rest.header(3, 3, kOpt, 18);  // fill, line and shadow defaults
  rest.u16(0x00BF).u32(0x00080008).u16(0x0181).u32(0x08000009).u16(0x01C0).u32(0x08000040);
  rest.header(0, 4, kSplitMenuColors, 16);
  rest.u32(0x0800000D).u32(0x0800000C).u32(0x08000017).u32(0x100000F7);

  ArtBytes group;
  size_t storeRecord = entries.empty() ? 0 : 8 + store.size();
  group.header(0xF, 0, kDggContainer, uint32_t(dgg.size() + storeRecord + rest.size()));
  group.append(dgg.bytes());
  if (!entries.empty())
    group.header(0xF, uint16_t(entries.size()), kBStoreContainer, uint32_t(store.size()))
        .append(store.bytes());
  group.append(rest.bytes());
  return group.bytes();
}

// The shape container of one picture: the frame shape, its options (the picture's
// store index and name), its cell anchor and the empty client data.
std::string pictureShape(const Picture& p, uint32_t shapeId) {
  std::u16string name = p.name;
  uint32_t nameBytes = uint32_t(2 * (name.size() + 1));
  ArtBytes s;
  s.header(0xF, 0, kSpContainer, uint32_t(16 + 8 + 24 + nameBytes + 26 + 8));
  s.header(2, kPictureFrame, kSp, 8).u32(shapeId).u32(kPictureShape);
  s.header(3, 4, kOpt, 24 + nameBytes);
  s.u16(0x4104).u32(uint32_t(p.storeIndex));  // the blip, by store index
  s.u16(0xC105).u32(nameBytes);               // the name, a complex property
  s.u16(0x01BF).u32(0x00010000).u16(0x03BF).u32(0x00080008);
  s.raw(name.data(), 2 * name.size()).u16(0);
  s.header(0, 0, kClientAnchor, 18).u16(2);  // moves with the cells, not sized
  s.u16(p.leftCol).u16(p.leftOffset).u16(p.topRow).u16(p.topOffset);
  s.u16(p.rightCol).u16(p.rightOffset).u16(p.bottomRow).u16(p.bottomOffset);
  s.header(0, 0, kClientData, 0);
  return s.bytes();
}

// The OBJ of a picture: common object data, clipboard format, picture options, end.
void writePictureObj(RecordStream& out, uint16_t objectId) {
  out.record(kObj, 38, [&](RecordWriter& r) {
    r.u16(0x0015).u16(18).u16(8).u16(objectId).u16(0x6011).zeros(12);  // picture: locked, printed
    r.u16(0x0007).u16(2).u16(0xFFFF);  // clipboard format: neither metafile nor bitmap
    r.u16(0x0008).u16(2).u16(0);       // picture options: none
    r.u16(0x0000).u16(0);              // end
  });
}

}  // namespace

std::vector<SheetDrawingIds> planDrawings(const CWorksheets& sheets) {
  std::vector<SheetDrawingIds> plan(sheets.size());
  uint32_t drawingId = 0, nextCluster = 1;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const CWorksheet& sheet = *sheets.at(i);
    size_t objects = sheet.pictures().size() + notesOf(sheet).written.size();
    if (objects == 0) continue;
    plan[i] = {++drawingId, nextCluster, uint32_t(objects + 1)};
    nextCluster += plan[i].clusters();
  }
  return plan;
}

void writeDrawingGroup(RecordStream& out, const CWorksheets& sheets,
                       const std::vector<SheetDrawingIds>& plan) {
  if (std::none_of(plan.begin(), plan.end(), [](const auto& d) { return d.drawingId != 0; }))
    return;
  std::string group = drawingGroup(sheets, plan);
  ContinuedRecord r(out, kMsoDrawingGroup);
  r.bytes(group.data(), group.size());
  r.close();
}

void writeSheetDrawing(RecordStream& out, const CWorksheet& sheet, size_t position,
                       const SheetDrawingIds& ids) {
  if (ids.drawingId == 0) return;
  const auto& pictures = sheet.pictures();
  const SheetNotes notes = notesOf(sheet);
  // Shape n (1-based) is object n: the pictures, then the comments, whose shapes are made
  // as they are written.
  std::vector<std::string> shapes;
  size_t shapeBytes = notes.written.size() * (kNoteShapeBytes + 8);  // and the client text box
  for (uint32_t i = 0; i < pictures.size(); ++i) {
    shapes.push_back(pictureShape(pictures[i], ids.shapeId(i + 1)));
    shapeBytes += shapes.back().size();
  }
  // The drawing and the group shape; its containers also count the shapes, which follow
  // in MSODRAWING records of their own.
  constexpr size_t kGroupShapeContainer = 8 + 24 + 16;
  ArtBytes head;
  head.header(0xF, 0, kDgContainer, uint32_t(16 + 8 + kGroupShapeContainer + shapeBytes));
  head.header(0, uint16_t(ids.drawingId), kDg, 8).u32(ids.shapes).u32(ids.shapeId(ids.shapes - 1));
  head.header(0xF, 0, kSpgrContainer, uint32_t(kGroupShapeContainer + shapeBytes));
  head.header(0xF, 0, kSpContainer, 24 + 16);
  head.header(1, 0, kSpgr, 16).zeros(16);
  head.header(2, 0, kSp, 8).u32(ids.shapeId(0)).u32(kGroupShape);

  const size_t objects = pictures.size() + notes.written.size();
  for (size_t i = 0; i < objects; ++i) {
    const bool picture = i < pictures.size();
    std::string shape =
        picture ? std::move(shapes[i])
                : noteShape(*notes.written[i - pictures.size()], ids.shapeId(uint32_t(i + 1)));
    std::string data = i == 0 ? head.bytes() + shape : std::move(shape);
    out.record(kMsoDrawing, data.size(),
               [&](RecordWriter& r) { r.bytes(data.data(), data.size()); });
    const auto objectId = uint16_t(i + 1);
    if (picture)
      writePictureObj(out, objectId);
    else
      writeNoteObject(out, *notes.written[i - pictures.size()], objectId,
                      noteGuid(position, objectId));
  }
  writeNotes(out, notes, uint16_t(pictures.size() + 1));
}

}  // namespace kelda::biff
