#pragma once
// Builds Office Art records (the drawing group and sheet drawings of BIFF8 files) for
// reader tests: records with an 8-byte header and their data, containers around
// records built before, and the records a picture needs.
//
// Example:
//   std::string png = "\x89PNG....";
//   std::string group = art::drawingGroup({art::bse(art::bitmapBlip(0xF01E, 0x6E0, png))});
//   std::string shape = art::pictureShape(1, {0, 2, 0, 3, 0, 5, 0, 8, 0}, u"Logo");
//   std::string drawing = art::sheetDrawing({shape});
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/record_builder.h"

namespace kelda::test::art {

// A record: header (version, instance, type, the data's length) and data.
std::string record(uint16_t version, uint16_t instance, uint16_t type, std::string_view data);
// A container (version 0xF) of the records given, one after the other.
std::string container(uint16_t type, const std::vector<std::string>& children,
                      uint16_t instance = 0);

// A bitmap blip (JPEG 0xF01D, PNG 0xF01E, DIB 0xF01F): the ids (two for an odd
// instance), the tag, the picture.
std::string bitmapBlip(uint16_t type, uint16_t instance, std::string_view picture);
// A metafile blip (EMF 0xF01A, WMF 0xF01B, PICT 0xF01C) of a picture of `size` bytes
// stored as `stored` with `compression` (0 deflate, 0xFE none), its bounds and size.
std::string metafileBlip(uint16_t type, uint16_t instance, uint32_t size, std::string_view stored,
                         uint8_t compression, std::initializer_list<int32_t> frame);
// The zlib stream of `bytes`.
std::string deflated(std::string_view bytes);
// A blip store entry with the blip embedded (its type taken from the blip's record).
std::string bse(std::string_view blip);
// An empty blip store entry (no picture).
std::string emptyBse();
// The drawing group with the blip store of these entries.
std::string drawingGroup(const std::vector<std::string>& entries);

// The cell anchor: flags, then column, offset, row, offset of both corners.
struct Anchor {
  uint16_t flags, leftCol, leftOffset, topRow, topOffset, rightCol, rightOffset, bottomRow,
      bottomOffset;
};
// A picture frame showing store entry `blip`, anchored, named (no name: none).
std::string pictureShape(uint32_t blip, const Anchor& anchor, std::u16string_view name = {});
// The drawing of a sheet: its drawing record, the group shape, and the shapes.
std::string sheetDrawing(const std::vector<std::string>& shapes);

// ---- BIFF records around them ----
// Data as records of at most `chunk` bytes: `number`, then CONTINUE records.
void continued(RecordBuilder& b, uint16_t number, std::string_view data, size_t chunk = 8224);
// A BIFF8 workbook stream of one sheet "S" whose globals hold the drawing group `group`
// (when not empty), up to the sheet's BOF: the sheet's records and EOF follow.
RecordBuilder bookWithGroup(std::string_view group);
// A whole workbook stream whose sheet shows each of the blips once, one below the other.
std::string pictureWorkbook(const std::vector<std::string>& blips);

}  // namespace kelda::test::art
