// The blip store entries: each picture file read once, as it is now, and stored in
// the picture record of its type. Bitmaps (JPEG, PNG, DIB) carry their bytes after a
// one-byte tag; metafiles (EMF, WMF, PICT) deflated, after a metafile header that gives
// their size and bounds. A DIB is stored without its file header, a WMF without its placeable
// header.
#include <zlib.h>

#include <cstring>

#include "kelda/biff/writer/office_art.h"
#include "kelda/drawing/image_store.h"
#include "kelda/platform/failure.h"

namespace kelda::biff {

namespace {

constexpr uint16_t kBse = 0xF007, kBlipFirst = 0xF018;
constexpr size_t kBitmapFileHeader = 14, kPlaceableHeader = 22;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmuPerInch = 914400, kEmuPerHundredthMm = 360;

// The zlib stream of the bytes.
std::string deflated(std::string_view bytes) {
  uLongf size = compressBound(uLong(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    throw Error(status::kOutOfMemory, "a metafile picture could not be compressed");
  out.resize(size);
  return out;
}

int32_t s32At(std::string_view b, size_t at) {
  int32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  return v;
}
int16_t s16At(std::string_view b, size_t at) {
  int16_t v = 0;
  if (at + 2 <= b.size()) std::memcpy(&v, b.data() + at, 2);
  return v;
}

// The bounds and the size of a metafile, as far as its header tells them; zeros for
// what it does not.
MetafileFrame emfFrame(std::string_view emf) {
  MetafileFrame f;
  for (int i = 0; i < 4; ++i) f.bounds[i] = s32At(emf, 8 + 4 * size_t(i));  // rclBounds
  // rclFrame, in hundredths of a millimetre.
  f.width = (s32At(emf, 32) - s32At(emf, 24)) * int32_t(kEmuPerHundredthMm);
  f.height = (s32At(emf, 36) - s32At(emf, 28)) * int32_t(kEmuPerHundredthMm);
  return f;
}

MetafileFrame placeableFrame(std::string_view wmf) {
  MetafileFrame f;
  for (int i = 0; i < 4; ++i) f.bounds[i] = s16At(wmf, 6 + 2 * size_t(i));
  int32_t unitsPerInch = uint16_t(s16At(wmf, 14));
  if (unitsPerInch > 0) {
    f.width = int32_t(int64_t(f.bounds[2] - f.bounds[0]) * kEmuPerInch / unitsPerInch);
    f.height = int32_t(int64_t(f.bounds[3] - f.bounds[1]) * kEmuPerInch / unitsPerInch);
  }
  return f;
}

// The record instance of each picture type (one picture id before the data).
uint16_t blipInstance(BlipType type) {
  switch (type) {
    case msoblipEMF:
      return 0x3D4;
    case msoblipWMF:
      return 0x216;
    case msoblipPICT:
      return 0x542;
    case msoblipPNG:
      return 0x6E0;
    case msoblipDIB:
      return 0x7A8;
    default:
      return 0x46A;  // JPEG
  }
}

}  // namespace

std::string blipStoreEntry(const ImageEntry& entry, uint32_t references) {
  BlipType type = entry.pictureType();
  std::string file = entry.contents();
  std::string_view data = file;
  bool metafile = type == msoblipEMF || type == msoblipWMF || type == msoblipPICT;
  MetafileFrame frame;
  if (type == msoblipDIB && data.size() >= kBitmapFileHeader && data.starts_with("BM"))
    data.remove_prefix(kBitmapFileHeader);
  if (type == msoblipEMF) frame = emfFrame(data);
  if (type == msoblipWMF && uint32_t(s32At(data, 0)) == kPlaceableKey &&
      data.size() >= kPlaceableHeader) {
    frame = placeableFrame(data);
    data.remove_prefix(kPlaceableHeader);
  }
  // A metafile read from a workbook keeps the frame its blip gave.
  if (const ImageBytes* held = entry.memory(); held && held->frame()) frame = *held->frame();

  // Metafiles are stored deflated, as Excel stores them (some readers inflate every
  // metafile blip, whatever its header says).
  const size_t size = data.size();
  std::string packed;
  if (metafile) {
    packed = deflated(data);
    data = packed;
  }

  const auto& uid = entry.pictureId();
  ArtBytes blip;
  size_t blipData = uid.size() + (metafile ? 34 : 1) + data.size();
  blip.header(0, blipInstance(type), uint16_t(kBlipFirst + type), uint32_t(blipData));
  blip.raw(uid.data(), uid.size());
  if (metafile) {
    blip.u32(uint32_t(size));  // the size inflated
    for (int32_t b : frame.bounds) blip.u32(uint32_t(b));
    blip.u32(uint32_t(frame.width)).u32(uint32_t(frame.height));
    blip.u32(uint32_t(data.size())).u8(0x00).u8(0xFE);  // bytes saved; deflated, no filter
  } else {
    blip.u8(0xFF);  // tag
  }
  blip.append(data);

  ArtBytes bse;
  bse.header(2, uint16_t(type), kBse, uint32_t(36 + blip.size()));
  bse.u8(uint8_t(type))
      .u8(metafile ? 4 : uint8_t(type));  // Windows type; Mac type (PICT for metafiles)
  bse.raw(uid.data(), uid.size());
  bse.u16(0x00FF).u32(uint32_t(blip.size())).u32(references);
  bse.u32(0).u8(0).u8(0).u8(0).u8(0);  // delay offset, usage, name length, unused
  bse.append(blip.bytes());
  return bse.bytes();
}

}  // namespace kelda::biff
