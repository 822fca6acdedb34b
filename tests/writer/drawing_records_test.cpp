// The drawing group, the sheet drawings and the picture OBJ: ids and clusters for
// pictures on several sheets, the blip record of each picture type, the group cut
// into CONTINUE records.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>

#include "tests/support/paths.h"
#include "tests/writer/written.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

// One Office Art record: header fields and data.
struct Art {
  uint16_t version, instance, type;
  std::string data;
};

// The records in `bytes`, descending into containers (version 15), in file order.
void artRecords(std::string_view bytes, std::vector<Art>& out) {
  while (bytes.size() >= 8) {
    uint16_t vi = u16At(bytes, 0), type = u16At(bytes, 2);
    uint32_t length = u32At(bytes, 4);
    bool container = (vi & 0xF) == 0xF;
    std::string_view data =
        bytes.substr(8, container ? std::min<size_t>(length, bytes.size() - 8) : length);
    out.push_back({uint16_t(vi & 0xF), uint16_t(vi >> 4), type, std::string(data)});
    if (container) {
      artRecords(data, out);
    }
    bytes.remove_prefix(std::min(bytes.size(), 8 + size_t(data.size())));
  }
}

std::vector<Art> artOf(std::string_view bytes) {
  std::vector<Art> out;
  artRecords(bytes, out);
  return out;
}

std::vector<Art> ofType(const std::vector<Art>& all, uint16_t type) {
  std::vector<Art> out;
  for (const auto& a : all)
    if (a.type == type) out.push_back(a);
  return out;
}

std::string fileBytes(const fs::path& p) {
  return readFile(p);
}

fs::path writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

const fs::path kData = fs::path(KELDA_SOURCE_DIR) / "tests/writer/data";

// The drawing group's bytes (MSODRAWINGGROUP and its CONTINUE records), and the
// lengths of those records.
std::string drawingGroup(std::string_view stream, std::vector<size_t>* lengths = nullptr) {
  std::string group;
  bool inGroup = false;
  for (const auto& r : recordsOf(stream)) {
    if (r.type == 0x00EB)
      inGroup = true;
    else if (r.type != 0x003C)
      inGroup = false;
    if (!inGroup) continue;
    group += r.data;
    if (lengths) lengths->push_back(r.data.size());
  }
  return group;
}

TEST(DrawingRecords, AWorkbookWithoutPicturesHasNoDrawing) {
  auto ctl = newBook({u"A", u"B"});
  std::string stream = streamOf(*ctl);
  for (uint16_t type : {0x00EB, 0x00EC, 0x005D})
    EXPECT_TRUE(recordsOf(stream, type).empty()) << type;
}

class PicturesOnTwoSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    ctl_ = newBook({u"A", u"B", u"C"});
    jpeg_ = (kData / "noise.jpg").string();
    png_ = (kData / "gradient.png").string();
    auto& sheets = *ctl_->Worksheets();
    sheets.at(0)->AddImage(fromUtf8(jpeg_), 1, 2, 3, 4, 5, 6, 7, 8);
    sheets.at(0)->AddImage(fromUtf8(png_), 0, 0, 1, 1, 0, 0, 0, 0);
    sheets.at(2)->AddImage(fromUtf8(jpeg_), 0, 0, 2, 2, 0, 0, 0, 0);
    stream_ = streamOf(*ctl_);
  }
  Ref<CKeldaCtrl> ctl_;
  std::string jpeg_, png_, stream_;
};

TEST_F(PicturesOnTwoSheets, TheGroupIsCutIntoFullRecordsAndARest) {
  std::vector<size_t> lengths;
  std::string group = drawingGroup(stream_, &lengths);
  ASSERT_GE(lengths.size(), 2u);  // the JPEG alone is over 8224 bytes
  for (size_t i = 0; i + 1 < lengths.size(); ++i) EXPECT_EQ(lengths[i], 8224u);
  EXPECT_GT(lengths.back(), 0u);
  EXPECT_EQ(u32At(group, 4) + 8, group.size());  // the container holds everything
  // The group comes after the sheets' BOUNDSHEET and before SST.
  auto all = recordsOf(stream_);
  size_t group0 = 0, sst = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].type == 0x00EB) group0 = i;
    if (all[i].type == 0x00FC) sst = i;
  }
  EXPECT_EQ(sst, group0 + lengths.size());
}

TEST_F(PicturesOnTwoSheets, EachSheetDrawingHasItsOwnIdAndCluster) {
  auto group = artOf(drawingGroup(stream_));
  auto dgg = ofType(group, 0xF006);
  ASSERT_EQ(dgg.size(), 1u);
  EXPECT_EQ(dgg[0].data, bytes({
                             0x02, 0x08, 0x00, 0x00,  // largest shape id 2049, plus 1
                             0x03, 0x00, 0x00, 0x00,  // two clusters, plus 1
                             0x05, 0x00, 0x00, 0x00,  // 5 shapes saved
                             0x02, 0x00, 0x00, 0x00,  // 2 drawings
                             0x01, 0x00, 0x00, 0x00,  // cluster 1: drawing 1
                             0x03, 0x00, 0x00, 0x00,  //   3 ids used (1024-1026)
                             0x02, 0x00, 0x00, 0x00,  // cluster 2: drawing 2
                             0x02, 0x00, 0x00, 0x00,  //   2 ids used (2048-2049)
                         }));

  struct Sheet {
    size_t substream;
    uint16_t drawingId;
    uint32_t shapes, lastId;
    std::vector<uint32_t> ids;  // group shape, then pictures
  } sheets[] = {{1, 1, 3, 1026, {1024, 1025, 1026}}, {3, 2, 2, 2049, {2048, 2049}}};
  for (const auto& s : sheets) {
    SCOPED_TRACE(s.substream);
    std::string drawing;
    std::vector<uint16_t> objIds;
    size_t bofs = 0;
    uint16_t previous = 0;
    for (const auto& r : recordsOf(stream_)) {
      if (r.type == 0x0809) ++bofs;
      if (bofs != s.substream + 1) continue;
      if (r.type == 0x00EC) drawing += r.data;
      if (r.type == 0x005D) {
        EXPECT_EQ(previous, 0x00EC);  // every OBJ right after its MSODRAWING
        objIds.push_back(u16At(r.data, 6));
      }
      previous = r.type;
    }
    auto art = artOf(drawing);
    ASSERT_FALSE(art.empty());
    EXPECT_EQ(art[0].type, 0xF002);
    EXPECT_EQ(u32At(drawing, 4) + 8, drawing.size());  // the container spans every MSODRAWING
    auto dg = ofType(art, 0xF008);
    ASSERT_EQ(dg.size(), 1u);
    EXPECT_EQ(dg[0].instance, s.drawingId);
    EXPECT_EQ(u32At(dg[0].data, 0), s.shapes);
    EXPECT_EQ(u32At(dg[0].data, 4), s.lastId);
    std::vector<uint32_t> ids;
    for (const auto& sp : ofType(art, 0xF00A)) ids.push_back(u32At(sp.data, 0));
    EXPECT_EQ(ids, s.ids);
    std::vector<uint16_t> expectedObjIds;
    for (size_t i = 1; i < s.ids.size(); ++i) expectedObjIds.push_back(uint16_t(s.ids[i] % 1024));
    EXPECT_EQ(objIds, expectedObjIds);
  }
}

TEST_F(PicturesOnTwoSheets, BlipStoreHoldsEachFileOnceWithItsUses) {
  auto group = artOf(drawingGroup(stream_));
  auto store = ofType(group, 0xF001);
  ASSERT_EQ(store.size(), 1u);
  EXPECT_EQ(store[0].instance, 2);  // entries
  auto bses = ofType(group, 0xF007);
  ASSERT_EQ(bses.size(), 2u);
  struct Entry {
    uint8_t blipType;
    uint16_t recordType, instance;
    uint32_t uses;
    std::string file;
  } entries[] = {{5, 0xF01D, 0x46A, 2, fileBytes(jpeg_)}, {6, 0xF01E, 0x6E0, 1, fileBytes(png_)}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto& bse = bses[i];
    const auto& e = entries[i];
    EXPECT_EQ(bse.version, 2);
    EXPECT_EQ(bse.instance, e.blipType);
    EXPECT_EQ(uint8_t(bse.data[0]), e.blipType);             // Windows type
    EXPECT_EQ(uint8_t(bse.data[1]), e.blipType);             // Mac type
    EXPECT_EQ(u16At(bse.data, 18), 0x00FF);                  // tag
    EXPECT_EQ(u32At(bse.data, 20), 8 + 17 + e.file.size());  // the picture record with its header
    EXPECT_EQ(u32At(bse.data, 24), e.uses);
    std::string_view blip = std::string_view(bse.data).substr(36);
    EXPECT_EQ(u16At(blip, 0), e.instance << 4);
    EXPECT_EQ(u16At(blip, 2), e.recordType);
    EXPECT_EQ(u32At(blip, 4), 17 + e.file.size());
    EXPECT_EQ(uint8_t(blip[8 + 16]), 0xFF);  // after the picture id, the tag
    EXPECT_EQ(blip.substr(8 + 17), e.file);
  }
}

TEST_F(PicturesOnTwoSheets, PictureShapeAndObjByteForByte) {
  std::vector<std::string> drawings;
  for (const auto& r : recordsOf(stream_, 0x00EC)) drawings.push_back(r.data);
  ASSERT_EQ(drawings.size(), 3u);
  // The second picture of sheet A: the PNG (store entry 2), named after its file.
  EXPECT_EQ(drawings[1],
            bytes({
                0x0F, 0x00, 0x04, 0xF0, 0x64, 0x00, 0x00, 0x00,  // shape container, 100 bytes
                0xB2, 0x04, 0x0A, 0xF0, 0x08, 0x00, 0x00, 0x00,  // shape, picture frame (75)
                0x02, 0x04, 0x00, 0x00,                          // id 1026
                0x00, 0x0A, 0x00, 0x00,                          // has anchor, has type
                0x43, 0x00, 0x0B, 0xF0, 0x2A, 0x00, 0x00, 0x00,  // options, 4 properties
                0x04, 0x41, 0x02, 0x00, 0x00, 0x00,              // blip: store entry 2
                0x05, 0xC1, 0x12, 0x00, 0x00, 0x00,              // name: 18 bytes
                0xBF, 0x01, 0x00, 0x00, 0x01, 0x00,              // fill booleans
                0xBF, 0x03, 0x08, 0x00, 0x08, 0x00,              // group booleans
                'g', 0, 'r', 0, 'a', 0, 'd', 0, 'i', 0,          // "gradient"
                'e', 0, 'n', 0, 't', 0, 0, 0,                    //
                0x00, 0x00, 0x10, 0xF0, 0x12, 0x00, 0x00, 0x00,  // client anchor
                0x02, 0x00,                                      // moves with the cells
                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // left column and offset, top row
                                                                 // and offset
                0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // right column and offset, bottom
                                                                 // row and offset
                0x00, 0x00, 0x11, 0xF0, 0x00, 0x00, 0x00, 0x00,  // client data
            }));
  auto objs = recordsOf(stream_, 0x005D);
  ASSERT_EQ(objs.size(), 3u);
  EXPECT_EQ(objs[1].data, bytes({
                              0x15, 0x00, 0x12, 0x00,  // common object data, 18 bytes
                              0x08, 0x00,              // a picture
                              0x02, 0x00,              // object id 2
                              0x11, 0x60,              // locked, printed, automatic fill and line
                              0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0,  //
                              0x07, 0x00, 0x02, 0x00,  // clipboard format, 2 bytes
                              0xFF, 0xFF,              //   neither metafile nor bitmap
                              0x08, 0x00, 0x02, 0x00,  // picture options, 2 bytes
                              0x00, 0x00,              //   none
                              0x00, 0x00, 0x00, 0x00,  // end
                          }));
}

TEST(DrawingRecords, EachPictureTypeHasItsRecordAndHeader) {
  auto dir = scratchDir("PictureTypes");
  std::string info(40, '\x01');  // a bitmap info header and pixels, as far as the store cares
  std::string dib = "BM" + std::string(12, '\x07') + info;
  std::string emf(88, '\0');
  auto put32 = [](std::string& s, size_t at, int32_t v) { std::memcpy(s.data() + at, &v, 4); };
  put32(emf, 0, 1);                                                         // header record
  for (int i = 0; i < 4; ++i) put32(emf, 8 + 4 * size_t(i), 10 * (i + 1));  // bounds 10 20 30 40
  for (int i = 0; i < 4; ++i)
    put32(emf, 24 + 4 * size_t(i), 100 * (i + 1));  // frame 100 200 300 400
  emf.replace(40, 4, " EMF");
  std::string wmf = bytes({0xD7, 0xCD, 0xC6, 0x9A, 0x00, 0x00,  // placeable key, handle
                           0x00, 0x00, 0x00, 0x00,              // left, top
                           0xA0, 0x05, 0xD0, 0x02,              // right 1440, bottom 720
                           0xA0, 0x05,                          // 1440 units per inch
                           0,    0,    0,    0,    0,    0}) +  // reserved, checksum
                    bytes({0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  struct Case {
    const char* name;
    std::string file;
    uint16_t recordType, instance;
    uint8_t macType;
    std::string header;  // what comes after the picture id (a metafile: up to the bytes saved)
    std::string stored;  // the bytes after the header (a metafile's: inflated)
  } cases[] = {
      {"dib.bmp", dib, 0xF01F, 0x7A8, 7, bytes({0xFF}), info},  // without the file header
      {"pic.emf", emf, 0xF01A, 0x3D4, 4,
       bytes({88,   0,    0,    0,                                                      // size
              10,   0,    0,    0,    20,   0,    0,    0,   30, 0, 0, 0, 40, 0, 0, 0,  // bounds
              0x40, 0x19, 0x01, 0x00, 0x40, 0x19, 0x01, 0x00}),  // 200 x 200 hundredths of a mm in
                                                                 // EMUs
       emf},
      {"pic.wmf", wmf, 0xF01B, 0x216, 4,
       bytes({18,   0,    0,    0,  // size without the placeable header
              0,    0,    0,    0,    0,    0,    0,    0,
              0xA0, 0x05, 0,    0,    0xD0, 0x02, 0,    0,       // bounds
              0xE0, 0xF3, 0x0D, 0x00, 0xF0, 0xF9, 0x06, 0x00}),  // 1 x 0.5 inches in EMUs
       wmf.substr(22)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = writeFile(dir / c.name, c.file);
    auto ctl = newBook();
    ctl->Worksheets()->at(0)->AddImage(fromUtf8(path.string()), 0, 0, 1, 1, 0, 0, 0, 0);
    auto bses = ofType(artOf(drawingGroup(streamOf(*ctl))), 0xF007);
    ASSERT_EQ(bses.size(), 1u);
    EXPECT_EQ(uint8_t(bses[0].data[1]), c.macType);
    std::string_view blip = std::string_view(bses[0].data).substr(36);
    EXPECT_EQ(u32At(bses[0].data, 20), blip.size());
    EXPECT_EQ(u16At(blip, 0), c.instance << 4);
    EXPECT_EQ(u16At(blip, 2), c.recordType);
    EXPECT_EQ(u32At(blip, 4), blip.size() - 8);
    EXPECT_EQ(blip.substr(8 + 16, c.header.size()), c.header);
    if (c.macType != 4) {
      EXPECT_EQ(blip.substr(8 + 16 + c.header.size()), c.stored);
      continue;
    }
    // A metafile: the bytes saved, deflated with no filter, then the zlib stream.
    std::string_view saved = blip.substr(8 + 16 + c.header.size() + 6);
    EXPECT_EQ(u32At(blip, 8 + 16 + c.header.size()), saved.size());
    EXPECT_EQ(blip.substr(8 + 16 + c.header.size() + 4, 2), bytes({0x00, 0xFE}));
    std::string inflated(c.stored.size() + 1, '\0');
    uLongf size = uLongf(inflated.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                         reinterpret_cast<const Bytef*>(saved.data()), uLong(saved.size())),
              Z_OK);
    inflated.resize(size);
    EXPECT_EQ(inflated, c.stored);
  }
}

TEST(DrawingRecords, LengthsFollowTheBytesReadAtWriteTime) {
  auto dir = scratchDir("PictureChanges");
  auto path = writeFile(dir / "grows.png", fileBytes(kData / "gradient.png"));
  auto ctl = newBook();
  ctl->Worksheets()->at(0)->AddImage(fromUtf8(path.string()), 0, 0, 1, 1, 0, 0, 0, 0);
  std::ofstream(path, std::ios::binary | std::ios::app)
      << std::string(5000, 'x');  // grows after it was added
  auto bses = ofType(artOf(drawingGroup(streamOf(*ctl))), 0xF007);
  ASSERT_EQ(bses.size(), 1u);
  EXPECT_EQ(u32At(bses[0].data, 20), 25 + 2319 + 5000u);
  EXPECT_EQ(bses[0].data.size(), 36 + 25 + 2319 + 5000u);
}

}  // namespace
}  // namespace kelda::test
