// Files our writer makes, read back through our reader and through olefile.
#include "kelda/platform/storage/compound_writer.h"

#include <gtest/gtest.h>

#include "kelda/platform/automation/error.h"
#include "kelda/platform/storage/compound_file.h"
#include "kelda/platform/storage/format.h"
#include "tests/storage/olefile_oracle.h"
#include "tests/support/paths.h"

namespace kelda::storage {
namespace {

// Neighbouring bytes differ, because each step adds 131, and i / 509 shifts the pattern so that
// neighbouring sectors differ too. Byte 0 is 0, while byte 512 is 512 * 131 + 1, whose low byte is
// 1, so two adjacent sectors written in the wrong order would not compare equal.
std::string patterned(size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 509) & 0xFF);
  return data;
}

// Around the mini stream cutoff, and large enough to need DIFAT sectors.
const size_t kSizes[] = {0, 1, 4095, 4096, 4097, 8 * 1024 * 1024};

TEST(CompoundWriterTest, ReadsBackThroughOurReaderWithoutDefects) {
  for (size_t size : kSizes) {
    SCOPED_TRACE(size);
    std::string data = patterned(size);
    std::string why;
    auto file = CompoundFile::parse(buildCompoundFile(u"Workbook", data), &why);
    ASSERT_TRUE(file) << why;
    EXPECT_EQ(file->majorVersion(), 3);
    // The text after << is evaluated when the expectation fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(file->defects().empty()) << file->defects().front();
    // An ASSERT, because the checks below index entry 0.
    ASSERT_EQ(file->rootEntries().size(), 1u);
    EXPECT_EQ(file->rootEntries()[0].name, u"Workbook");
    EXPECT_EQ(file->rootEntries()[0].size, size);
    auto stream = file->readStream(u"Workbook");
    ASSERT_TRUE(stream);
    // Compared as a bool, since EXPECT_EQ would print both strings on a mismatch, up to 8 MiB
    // each.
    EXPECT_TRUE(*stream == data);
  }
}

TEST(CompoundWriterTest, ReadsBackThroughOlefile) {
  if (!test::olefileAvailable()) GTEST_SKIP() << "python3-olefile is not installed";
  auto dir = test::scratchDir("storage_writer_olefile");
  std::vector<std::filesystem::path> files;
  for (size_t size : kSizes) {
    files.push_back(dir / ("stream_" + std::to_string(size) + ".xls"));
    writeCompoundFile(files.back().string(), u"Workbook", patterned(size));
  }
  // Results keep the order of files, which was filled in the order of kSizes, so one index serves
  // both below.
  auto results = test::extractWithOlefile(files, dir);
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].filename().string());
    ASSERT_TRUE(results[i].opened) << results[i].message;
    EXPECT_EQ(results[i].streamName, "Workbook");
    EXPECT_EQ(results[i].stream.size(), kSizes[i]);
    EXPECT_TRUE(results[i].stream == patterned(kSizes[i]));
  }
}

// The fields real writers put in the header and the directory, checked byte by byte.
TEST(CompoundWriterTest, WritesHeaderAndDirectoryFieldsExactly) {
  // Sector numbers count from 0 just after the header. For a stream under the 4096-byte cutoff,
  // streamStart is a 64-byte mini sector instead, and rootSize is the length of the mini stream:
  // 4095 bytes take 64 mini sectors, so 4096.
  struct Case {
    size_t size;
    uint32_t fatSectors, difatSectors, firstMiniFat, miniFatSectors;
    uint32_t rootStart, rootSize, streamStart;
  };
  // In the 8 MiB case 129 FAT sectors of 128 entries would cover 16512 sectors, short of the 16384
  // + 1 + 129 + 1 = 16515 in use. With 130 they cover 16640, enough for 16516. The FAT takes
  // sectors 0 to 129, the DIFAT 130, the directory 131, and the stream starts at 132.
  const Case cases[] = {
      // Empty stream: no mini stream at all.
      {0, 1, 0, kEndOfChain, 0, kEndOfChain, 0, kEndOfChain},
      // FAT, directory, mini FAT, one mini stream sector.
      {1, 1, 0, 2, 1, 3, 64, 0},
      {4095, 1, 0, 2, 1, 3, 4096, 0},
      // FAT, directory, then the stream's own sectors.
      {4096, 1, 0, kEndOfChain, 0, kEndOfChain, 0, 2},
      // 16384 data sectors + directory need 130 FAT sectors and one DIFAT sector.
      {8 * 1024 * 1024, 130, 1, kEndOfChain, 0, kEndOfChain, 0, 132},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string bytes = buildCompoundFile(u"Workbook", patterned(c.size));
    EXPECT_EQ(bytes.substr(0, 8), std::string(kSignature, 8));
    EXPECT_EQ(bytes.substr(8, 16), std::string(16, '\0'));
    EXPECT_EQ(loadLe16(bytes, 0x18), 0x3E);
    EXPECT_EQ(loadLe16(bytes, 0x1A), 3);
    EXPECT_EQ(loadLe16(bytes, 0x1C), 0xFFFE);
    EXPECT_EQ(loadLe16(bytes, 0x1E), 9);
    EXPECT_EQ(loadLe16(bytes, 0x20), 6);
    EXPECT_EQ(loadLe32(bytes, 0x28), 0u);
    EXPECT_EQ(loadLe32(bytes, 0x2C), c.fatSectors);
    EXPECT_EQ(loadLe32(bytes, 0x38), 4096u);
    EXPECT_EQ(loadLe32(bytes, 0x3C), c.firstMiniFat);
    EXPECT_EQ(loadLe32(bytes, 0x40), c.miniFatSectors);
    EXPECT_EQ(loadLe32(bytes, 0x44), c.difatSectors ? c.fatSectors : kEndOfChain);
    EXPECT_EQ(loadLe32(bytes, 0x48), c.difatSectors);
    // The last of the 109 FAT locations held in the header, at bytes 508 to 511. FAT sectors are
    // numbered from 0, so slot 108 holds 108 once there are more than 108 of them.
    EXPECT_EQ(loadLe32(bytes, 0x4C + 4 * 108), c.fatSectors > 108 ? 108 : kFreeSector);
    EXPECT_EQ(bytes.size() % 512, 0u);

    // The header fills the first 512 bytes, so sector n starts at (n + 1) * 512; directory sector
    // 1 is at byte 1024.
    const size_t dir = (loadLe32(bytes, 0x30) + 1) * 512;
    std::string rootName = bytes.substr(dir, 64);
    // The explicit length 20 is needed because the literal contains NULs and would otherwise end
    // after the R.
    EXPECT_EQ(rootName, std::string("R\0o\0o\0t\0 \0E\0n\0t\0r\0y\0", 20) + std::string(44, '\0'));
    struct EntryCheck {
      size_t at;
      uint16_t nameLength;
      uint8_t type;
      uint32_t child, start;
      uint64_t size;
    };
    // Name lengths are in bytes and include the closing NUL: 10 characters give 22, 8 give 18. The
    // root's child is 1, the index of the stream entry 128 bytes further on.
    const EntryCheck entries[] = {
        {dir, 22, kTypeRoot, 1, c.rootStart, c.rootSize},
        {dir + 128, 18, kTypeStream, kNoStream, c.streamStart, c.size},
    };
    for (const EntryCheck& e : entries) {
      EXPECT_EQ(loadLe16(bytes, e.at + 64), e.nameLength);
      EXPECT_EQ(static_cast<uint8_t>(bytes[e.at + 66]), e.type);
      EXPECT_EQ(static_cast<uint8_t>(bytes[e.at + 67]), kColourBlack);
      EXPECT_EQ(loadLe32(bytes, e.at + 68), kNoStream);
      EXPECT_EQ(loadLe32(bytes, e.at + 72), kNoStream);
      EXPECT_EQ(loadLe32(bytes, e.at + 76), e.child);
      EXPECT_EQ(bytes.substr(e.at + 80, 36), std::string(36, '\0'));  // CLSID, state, times
      EXPECT_EQ(loadLe32(bytes, e.at + 116), e.start);
      EXPECT_EQ(loadLe64(bytes, e.at + 120), e.size);
    }
    // The directory sector has room for four 128-byte entries. The two unused ones are zero except
    // for bytes 68 to 79, the sibling and child links, which hold kNoStream.
    for (size_t unused = dir + 256; unused < dir + 512; unused += 128) {
      std::string expected(128, '\0');
      for (size_t i = 68; i < 80; ++i) expected[i] = '\xFF';
      EXPECT_TRUE(bytes.substr(unused, 128) == expected);
    }
  }
}

TEST(CompoundWriterTest, RejectsInvalidStreamNames) {
  for (std::u16string name : {std::u16string(), std::u16string(32, u'a'), std::u16string(u"a/b"),
                              std::u16string(u"a!"), std::u16string(u"c:")}) {
    try {
      buildCompoundFile(name, "x");
      // Reached when the call returns without throwing.
      ADD_FAILURE() << "accepted a name of " << name.size() << " units";
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), E_INVALIDARG);
    }
  }
  // 31 units and the closing NUL are 64 bytes, exactly the name field; the 32 units refused above
  // would need 66.
  EXPECT_NO_THROW(buildCompoundFile(std::u16string(31, u'a'), "x"));
}

}  // namespace
}  // namespace kelda::storage
