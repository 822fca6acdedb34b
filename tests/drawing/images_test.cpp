// Worksheet.AddImage: the workbook-wide image store (one entry per exact path,
// picture type from the file's first bytes, reference counts) and the sheet's
// picture list.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/dispatch.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

// Writes the bytes as given, replacing what the path held. The stream closes when the function
// returns, so the file is complete on disk before a test passes its path to AddImage.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 44-byte EMF header record: type 1, its size, and " EMF" at offset 40.
std::vector<uint8_t> emfHeader(bool signature) {
  std::vector<uint8_t> b(44, 0);
  b[0] = 1;
  // The size field says 108 although just 44 bytes exist, so a file shorter than its declared
  // header must still be recognised.
  b[4] = 108;
  if (signature) std::copy_n(" EMF", 4, b.begin() + 40);
  return b;
}

// One control with one worksheet and a scratch directory. Members are initialised in declaration
// order: sheets and sheet are references into what ctl owns, so ctl must stay first and must
// outlive their use.
struct Book {
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
  CWorksheets& sheets = *ctl->Worksheets();
  CWorksheet& sheet = sheets.appendNew(u"s");
  fs::path dir;

  explicit Book(const std::string& name) : dir(scratchDir(name)) {}

  // The default bytes are the start of a JPEG, for tests that do not care about the type. Using a
  // name again overwrites the file under the same path.
  fs::path file(const std::string& name, const std::vector<uint8_t>& bytes = {0xFF, 0xD8, 0xFF}) {
    fs::path p = dir / name;
    writeBytes(p, bytes);
    return p;
  }
  // Takes the target separately so that a second sheet or a sheet made by the host can be asked
  // too. The placement numbers are arbitrary; the answer is the picture's position on that sheet,
  // or -1 when refused.
  static int32_t addImage(IDispatch* target, const fs::path& path) {
    return invoke(target, u"AddImage",
                  {S(fromUtf8(path.string())), I(1), I(2), I(3), I(4), I(5), I(6), I(7), I(8)})
        .asInt();
  }
  int32_t addImage(const fs::path& path) { return addImage(&sheet, path); }
  const std::vector<ImageEntry>& store() const { return sheets.images().entries(); }
};

TEST(Images, PictureTypeComesFromTheFirstBytes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t type;
  };
  // Type 5 is also the answer for content that is not recognised, including an empty file. The
  // file name has no say: PNG bytes named .emf give 6. Four bytes of the PNG signature are too
  // few, eight are enough, and short.wmf fails for having 8 where the other two headers have 9.
  const Case cases[] = {
      {"photo.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}, 5},
      {"logo.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}, 6},
      {"scan.bmp", {'B', 'M', 0x36, 0, 0, 0}, 7},
      {"chart.emf", emfHeader(true), 2},
      {"type1.emf", emfHeader(false), 5},  // an EMF record type without the signature
      {"placeable.wmf", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0}, 3},
      {"memory.wmf", {0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0, 0}, 3},
      {"disk.wmf", {0x02, 0x00, 0x09, 0x00, 0x00, 0x01, 0, 0}, 3},
      {"short.wmf", {0x01, 0x00, 0x08, 0x00, 0x00, 0x03, 0, 0}, 5},
      {"anim.gif", {'G', 'I', 'F', '8', '9', 'a'}, 5},
      {"truncated.png", {0x89, 'P', 'N', 'G'}, 5},
      {"empty.jpg", {}, 5},
      {"png-named.emf", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 6},
  };
  Book b("images_types");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t before = b.store().size();
    // Each name is new, so the store and the sheet's picture list grow together and the returned
    // position equals the old store size.
    ASSERT_EQ(b.addImage(b.file(c.name, c.bytes)), int32_t(before));
    ASSERT_EQ(b.store().size(), before + 1);
    EXPECT_EQ(b.store().back().pictureType(), c.type);
  }
}

TEST(Images, PlacesAPictureWithTheAnchorAndANameFromThePath) {
  Book b("images_place");
  fs::path p = b.file("a.jpg");
  // The numbers are cut to 16 bits: -1 becomes 0xFFFF, 65536 becomes 0 and 65537 becomes 1. Values
  // this large tell a cut from a clamp or a refusal.
  Call r =
      invoke(&b.sheet, u"AddImage",
             {S(fromUtf8(p.string())), I(-1), I(65536), I(65537), I(3), I(4), I(5), I(6), I(7)});
  ASSERT_EQ(r.asInt(), 0);
  ASSERT_EQ(b.sheet.pictures().size(), 1u);
  const Picture& pic = b.sheet.pictures()[0];
  EXPECT_EQ(pic.anchorFlags, 0);
  EXPECT_EQ(pic.leftCol, 0xFFFF);  // xPos, low 16 bits
  EXPECT_EQ(pic.topRow, 0);        // yPos
  EXPECT_EQ(pic.rightCol, 1);      // Width
  EXPECT_EQ(pic.bottomRow, 3);     // Height
  EXPECT_EQ(pic.leftOffset, 4);
  EXPECT_EQ(pic.topOffset, 5);
  EXPECT_EQ(pic.rightOffset, 6);
  EXPECT_EQ(pic.bottomOffset, 7);
  // Store indexes count from 1, while AddImage answers with a position from 0. The first picture
  // therefore returns 0 but names entry 1, which is element 0 of the vector.
  EXPECT_EQ(pic.storeIndex, 1);
  EXPECT_EQ(pic.name, u"a");
  const ImageEntry& entry = b.store()[0];
  EXPECT_EQ(entry.index(), 1);
  EXPECT_EQ(entry.referenceCount(), 1u);
  EXPECT_EQ(entry.fileName(), fromUtf8(p.string()));
  EXPECT_EQ(entry.pictureId(), (std::array<uint8_t, 16>{}));
}

TEST(Images, PictureNamesAreBaseNamesWithoutExtensionOfAtMostTenCharacters) {
  // The extension goes from the last dot on, so a.b.c gives a.b and .hidden gives nothing; then
  // ten characters are kept, so the eleven of noextension lose the last. A colon ends the
  // directory part as a backslash does.
  const std::pair<const char*, std::u16string> cases[] = {
      {"logo.jpg", u"logo"},
      {"abcdefghij.png", u"abcdefghij"},
      {"abcdefghijklmnop.png", u"abcdefghij"},
      {"a.b.c", u"a.b"},
      {"noextension", u"noextensio"},
      {"pics\\inner.jpg", u"inner"},  // a backslash separates, as on the host's drive paths
      {"D:drive.bmp", u"drive"},
      {".hidden", u""},
  };
  Book b("images_names");
  fs::create_directories(b.dir / "dir.d");
  // The dot here belongs to the directory. The search for an extension must stay within the last
  // path component, or this name would be cut in the wrong place.
  b.file("dir.d/plain");
  EXPECT_EQ(b.addImage(b.dir / "dir.d/plain"), 0);
  EXPECT_EQ(b.sheet.pictures().back().name, u"plain");
  for (const auto& [file, name] : cases) {
    SCOPED_TRACE(file);
    ASSERT_GE(b.addImage(b.file(file)), 0);
    EXPECT_EQ(b.sheet.pictures().back().name, name);
  }
}

TEST(Images, SamePathSharesOneEntryAcrossSheets) {
  Book b("images_same");
  fs::path p = b.file("same.jpg");
  fs::path other = b.file("other.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  // Differs from the first path in case alone. Paths are compared as exact text, so it gets its
  // own entry.
  fs::path upper = b.file("SAME.jpg");
  CWorksheet& second = b.sheets.appendNew(u"t");
  // The answers are positions on the sheet that was asked: the second sheet starts again at 0, and
  // the first goes on with 2 although a picture was added elsewhere in between.
  EXPECT_EQ(b.addImage(p), 0);
  EXPECT_EQ(b.addImage(p), 1);
  EXPECT_EQ(Book::addImage(&second, p), 0);
  EXPECT_EQ(b.addImage(other), 2);
  EXPECT_EQ(b.addImage(upper), 3);
  ASSERT_EQ(b.store().size(), 3u);
  // Two placements on the first sheet and one on the second.
  EXPECT_EQ(b.store()[0].referenceCount(), 3u);
  EXPECT_EQ(b.store()[1].index(), 2);
  EXPECT_EQ(b.store()[2].index(), 3);  // letter case counts
  EXPECT_EQ(b.sheet.pictures()[0].storeIndex, 1);
  EXPECT_EQ(b.sheet.pictures()[1].storeIndex, 1);
  EXPECT_EQ(second.pictures()[0].storeIndex, 1);
  EXPECT_EQ(b.sheet.pictures()[2].storeIndex, 2);
  // A known path is found by name alone: the file is not opened again.
  fs::remove(p);
  EXPECT_EQ(b.addImage(p), 4);
  EXPECT_EQ(b.store()[0].referenceCount(), 4u);
}

TEST(Images, FilesThatCannotBeOpenedAreRefused) {
  Book b("images_refused");
  fs::path fifo = b.dir / "pipe.jpg";
  // Opening a pipe for reading normally blocks until a writer comes, so a store that simply opened
  // this path would hang the test instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(b.dir / "folder.jpg");
  // Opening /dev/null succeeds, so success in opening is not enough to be accepted. Its lack of
  // content is not the reason either, since PictureTypeComesFromTheFirstBytes adds an empty
  // regular file.
  const fs::path refused[] = {b.dir / "missing.jpg", b.dir / "folder.jpg", fifo, "/dev/null", ""};
  for (const fs::path& p : refused) {
    SCOPED_TRACE(p.string());
    EXPECT_EQ(b.addImage(p), -1);
  }
  EXPECT_TRUE(b.store().empty());
  EXPECT_TRUE(b.sheet.pictures().empty());
  // A refused path is not remembered: once the file exists it is taken.
  fs::path later = b.dir / "missing.jpg";
  b.file("missing.jpg");
  EXPECT_EQ(b.addImage(later), 0);
  EXPECT_EQ(b.store().size(), 1u);
}

TEST(Images, TheHeldFileIsTheOneThatWasAdded) {
  Book b("images_held");
  fs::path p = b.file("pic.jpg", {0xFF, 0xD8, 0xFF, 1, 2, 3});
  ASSERT_EQ(b.addImage(p), 0);
  // Replacing the path by another file does not change the bytes the entry holds.
  fs::path replacement = b.file("new.jpg", {0xFF, 0xD8, 0xFF, 9});
  // The rename puts a four-byte file under the old path. The entry must go on reading the six
  // bytes it was given, so it cannot reopen the path when read.
  fs::rename(replacement, p);
  ASSERT_NE(b.store()[0].file(), nullptr);
  const ImageFile& file = *b.store()[0].file();
  EXPECT_EQ(file.size(), 6u);
  std::array<uint8_t, 8> bytes{};
  // A read returns the number of bytes copied, which may be less than the buffer: 6 of 8 from the
  // start, and 2 from offset 4, where the bytes 2 and 3 remain.
  EXPECT_EQ(file.read(0, bytes), 6u);
  EXPECT_EQ(bytes[5], 3);
  EXPECT_EQ(file.read(4, bytes), 2u);
  EXPECT_EQ(bytes[0], 2);
}

TEST(Images, StoreOutlivesClearAndDetachedSheetsHaveNone) {
  Book b("images_clear");
  fs::path p = b.file("keep.jpg");
  b.addImage(p);
  Ref<IDispatch> sheets = invoke(b.ctl.get(), u"Worksheets").object();
  invoke(sheets.get(), u"Clear");
  // ResetContent leaves no worksheets, so b.sheet must not be used from here on. The collection
  // itself stays, and b.sheets remains usable.
  invoke(b.ctl.get(), u"ResetContent");
  CWorksheet& fresh = b.sheets.appendNew(u"again");
  EXPECT_EQ(Book::addImage(&fresh, p), 0);
  EXPECT_EQ(Book::addImage(&fresh, b.file("next.jpg")), 1);
  ASSERT_EQ(b.store().size(), 2u);
  // One reference from before the clearing and one after it: dropping the first sheet did not
  // lower the count.
  EXPECT_EQ(b.store()[0].referenceCount(), 2u);
  EXPECT_EQ(fresh.pictures()[1].storeIndex, 2);

  // On the collection AddImage is callable by name and does nothing.
  Call r = invoke(sheets.get(), u"AddImage", {S(fromUtf8(p.string())), I(0), I(0), I(1), I(1)});
  EXPECT_EQ(r.asInt(), 0);
  // Called by dispid as well as by name. The 0 is no picture position here, as the unchanged
  // reference count below shows.
  EXPECT_EQ(
      invokeId(sheets.get(), 32, DISPATCH_METHOD, {S(fromUtf8(p.string())), I(0), I(0), I(1), I(1)})
          .asInt(),
      0);
  EXPECT_EQ(b.store()[0].referenceCount(), 2u);

  // A sheet the host made has no workbook and so no image store.
  auto host = create(u"Kelda.Worksheet");
  EXPECT_EQ(Book::addImage(host.get(), p), -1);
  EXPECT_EQ(b.store()[0].referenceCount(), 2u);
}

TEST(Images, AddImageAnswersByDispid) {
  Book b("images_dispid");
  EXPECT_EQ(idOf(&b.sheet, u"AddImage"), 32);
  fs::path p = b.file("d.jpg");
  Call r = invokeId(&b.sheet, 32, DISPATCH_METHOD,
                    {S(fromUtf8(p.string())), I(0), I(0), I(1), I(1), I(0), I(0), I(0), I(0)});
  EXPECT_EQ(r.asInt(), 0);
  EXPECT_EQ(b.sheet.pictures().size(), 1u);
}

}  // namespace
}  // namespace kelda::test

namespace kelda::test {
namespace {

TEST(Images, PicturesHeldInMemoryTakeTheirOwnEntriesAndPlacements) {
  Book b("images_memory");
  CImageStore& store = b.sheets.images();
  // The reference points into the store's vector, which may move its elements when it grows. It is
  // therefore used before the next picture is added, and b.store() is indexed afterwards.
  ImageEntry& held =
      store.add(ImageBytes("\x89PNG held", MetafileFrame{{1, 2, 3, 4}, 5, 6}), msoblipPNG);
  EXPECT_EQ(held.index(), 1);
  EXPECT_EQ(held.file(), nullptr);
  ASSERT_NE(held.memory(), nullptr);
  EXPECT_EQ(held.contents(), "\x89PNG held");
  EXPECT_EQ(held.fileName(), u"");
  // Reads are bounded by the bytes held.
  std::array<uint8_t, 4> four{};
  // Nine bytes are held, so offset 7 leaves just l and d, and offset 9 is the end.
  EXPECT_EQ(held.memory()->read(7, four), 2u);
  EXPECT_EQ(four[1], 'd');
  EXPECT_EQ(held.memory()->read(9, four), 0u);
  // An offset cut to 32 bits would become 0 here and wrongly return four bytes.
  EXPECT_EQ(held.memory()->read(uint64_t(1) << 40, four), 0u);
  // A file added by an empty name is not the picture held in memory.
  EXPECT_EQ(store.add(u""), nullptr);
  ASSERT_EQ(b.addImage(b.file("pic.jpg")), 0);
  ASSERT_EQ(b.store().size(), 2u);
  EXPECT_EQ(b.store()[1].index(), 2);
  ASSERT_NE(b.store()[1].file(), nullptr);
  EXPECT_EQ(b.store()[1].contents(), "\xFF\xD8\xFF");

  // A placement names an entry of the store, or is refused.
  Picture p;
  p.storeIndex = 1;
  EXPECT_TRUE(b.sheet.addPicture(p));
  // With two entries the valid indexes are 1 and 2; 0 and 3 lie just outside, and -1 must not wrap
  // round.
  for (int32_t missing : {0, 3, -1}) {
    p.storeIndex = missing;
    EXPECT_FALSE(b.sheet.addPicture(p)) << missing;
  }
  // One picture came from the file and one from the accepted placement. The refused ones changed
  // neither the list nor the count.
  EXPECT_EQ(b.sheet.pictures().size(), 2u);
  EXPECT_EQ(b.store()[0].referenceCount(), 1u);
  CWorksheet own;  // in no collection
  // Index 1 exists in the book's store, but a sheet in no collection has no store to look it up
  // in.
  p.storeIndex = 1;
  EXPECT_FALSE(own.addPicture(p));
}

}  // namespace
}  // namespace kelda::test
