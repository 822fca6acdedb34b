// CXLSStream: finding the workbook stream, deciding its version, reading its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "kelda/biff/xls_stream.h"
#include "kelda/platform/automation/error.h"
#include "kelda/platform/storage/compound_file.h"
#include "kelda/platform/storage/compound_writer.h"
#include "tests/support/corpus_expectations.h"
#include "tests/support/paths.h"
#include "tests/support/record_builder.h"

namespace kelda {
namespace {

using namespace std::literals;
using test::RecordBuilder;
namespace fs = std::filesystem;

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// opened right after the call. Binary mode keeps newline bytes as they are.
void writeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// 24 bytes: a BOF of 4 header bytes and 16 of payload, then an EOF record that is a bare 4-byte
// header. The seek test counts on this length.
std::string biff8Stream() {
  return RecordBuilder().bof8(0x0005).eof().str();
}
std::string biff5Stream() {
  return RecordBuilder().bof5(0x0005, 0x0F00, 1995).eof().str();
}

// Writes little-endian, as compound files store their numbers, over bytes that must already exist:
// the string is never grown.
void put16(std::string& s, size_t at, uint16_t v) {
  s[at] = char(v);
  s[at + 1] = char(v >> 8);
}
void put32(std::string& s, size_t at, uint32_t v) {
  put16(s, at, uint16_t(v));
  put16(s, at + 2, uint16_t(v >> 16));
}

// A version 3 compound file whose root holds two streams, each padded to 4096 bytes so that
// both live in ordinary sectors: sector 0 is the FAT, 1 the directory, then 8 sectors per
// stream. `first` must sort before `second` (shorter names first); the first entry is the
// black top of the root's tree, the second its red right child.
std::string twoStreamCompoundFile(std::u16string_view first, std::string firstData,
                                  std::u16string_view second, std::string secondData) {
  // kFree and kNone share one value but mark different things: an unused entry of a sector table,
  // and a missing link between directory entries.
  constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD,
                     kNone = 0xFFFFFFFF;
  // The 512-byte header and 18 sectors. Sector n therefore starts at 512 * (n + 1), which gives
  // the FAT offset 512, the directory 1024 and the streams 1536 and 5632.
  std::string file(512 * 19, '\0');
  file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  put16(file, 24, 0x003E);
  put16(file, 26, 3);
  put16(file, 28, 0xFFFE);
  // Sector sizes are stored as powers of two: 2^9 = 512 bytes for ordinary sectors and, in the
  // next field, 2^6 = 64 for mini sectors.
  put16(file, 30, 9);
  put16(file, 32, 6);
  put32(file, 44, 1);     // FAT sectors
  put32(file, 48, 1);     // first directory sector
  put32(file, 56, 4096);  // mini stream cutoff
  // There is no mini FAT and, in the next field, no further list of FAT sectors, so both chains
  // end before they start.
  put32(file, 60, kEnd);
  put32(file, 68, kEnd);
  // The header lists up to 109 FAT sectors from offset 76. The first is sector 0, and the other
  // 108 places must be marked free, since a zero there would name sector 0 again.
  put32(file, 76, 0);
  for (size_t i = 1; i < 109; ++i) put32(file, 76 + 4 * i, kFree);
  size_t fat = 512;
  // 128 entries of 4 bytes fill the one FAT sector. All start out free, and those of the 18
  // sectors present are then overwritten.
  for (size_t i = 0; i < 128; ++i) put32(file, fat + 4 * i, kFree);
  put32(file, fat, kFatSector);
  put32(file, fat + 4, kEnd);
  // Each entry holds the number of the next sector, which makes two chains: 2 to 9 for the first
  // stream and 10 to 17 for the second. Sectors 9 and 17 end them.
  for (uint32_t s = 2; s < 18; ++s) put32(file, fat + 4 * s, s == 9 || s == 17 ? kEnd : s + 1);

  // Fills one 128-byte directory entry; sector 1 has room for four, and the unused fourth stays
  // zero. The left link is always kNone, so a tree built here can only lean to the right.
  auto entry = [&](size_t index, std::u16string_view name, uint8_t type, uint8_t color,
                   uint32_t right, uint32_t child, uint32_t start, uint32_t size) {
    size_t at = 1024 + 128 * index;
    for (size_t i = 0; i < name.size(); ++i) put16(file, at + 2 * i, name[i]);
    // The name's length is in bytes and counts its terminator: "Book" gives 2 * 4 + 2 = 10. The
    // terminator itself is already there, as the file began as zeros.
    put16(file, at + 64, uint16_t(2 * name.size() + 2));
    file[at + 66] = char(type);
    file[at + 67] = char(color);
    put32(file, at + 68, kNone);
    put32(file, at + 72, right);
    put32(file, at + 76, child);
    put32(file, at + 116, start);
    put32(file, at + 120, size);
  };
  // The root's child link is the only way into the tree: it leads to entry 1, whose right link
  // leads to entry 2. The root has no data of its own, hence the end mark and size 0.
  entry(0, u"Root Entry", 5, 1, kNone, 1, kEnd, 0);
  entry(1, first, 2, 1, 2, kNone, 2, 4096);
  entry(2, second, 2, 0, kNone, kNone, 10, 4096);
  // Padding to exactly 4096 bytes keeps each stream at the mini stream cutoff, not below it, and
  // lets the two replacements leave the file's length unchanged. Longer data would be cut.
  firstData.resize(4096);
  secondData.resize(4096);
  file.replace(512 * 3, 4096, firstData);
  file.replace(512 * 11, 4096, secondData);
  return file;
}

TEST(XLSStreamTest, OpensBytesAndReadsFromTheStart) {
  CXLSStream stream;
  ASSERT_EQ(stream.openBytes(biff8Stream()), 6);
  EXPECT_EQ(stream.container(), XLSContainer::Plain);
  // Finding the version looks at the first record but must leave the position at 0, or a reader
  // would miss the BOF.
  EXPECT_EQ(stream.tell(), 0u);
  uint8_t header[4];
  ASSERT_EQ(stream.readHeader(header), 4u);
  // Type 0x0809 and length 16, both little-endian. The sv suffix keeps the final NUL, which a
  // plain C string would lose.
  EXPECT_EQ(std::string_view(reinterpret_cast<char*>(header), 4), "\x09\x08\x10\x00"sv);
  EXPECT_EQ(stream.data(), biff8Stream());
}

TEST(XLSStreamTest, SeeksFromEachOriginAndStopsAtTheEnds) {
  CXLSStream stream;
  ASSERT_EQ(stream.openBytes(biff8Stream()), 6);  // 24 bytes
  EXPECT_EQ(stream.seek(20, CXLSStream::kSeekSet), 20u);
  EXPECT_EQ(stream.seek(-2, CXLSStream::kSeekCurrent), 18u);
  EXPECT_EQ(stream.seek(-4, CXLSStream::kSeekEnd), 20u);
  char buffer[8];
  EXPECT_EQ(stream.read(buffer, 8), 4u);  // the EOF record, then the end
  EXPECT_EQ(std::string_view(buffer, 4), "\x0A\0\0\0"sv);
  EXPECT_EQ(stream.read(buffer, 8), 0u);
  // A target before the start becomes 0: here 24 - 100, and below INT64_MIN counted from the end,
  // where the sum must not wrap round.
  EXPECT_EQ(stream.seek(-100, CXLSStream::kSeekCurrent), 0u);
  EXPECT_EQ(stream.seek(INT64_MIN, CXLSStream::kSeekEnd), 0u);
  // A target past the end is kept as it is, not pulled back to 24; only the read there comes back
  // with nothing.
  EXPECT_EQ(stream.seek(INT64_MAX, CXLSStream::kSeekSet), uint64_t(INT64_MAX));
  EXPECT_EQ(stream.read(buffer, 8), 0u);
  EXPECT_EQ(stream.seek(5, 7), uint64_t(INT64_MAX));  // unknown origin: position kept
}

TEST(XLSStreamTest, OpensPlainFiles) {
  fs::path dir = test::scratchDir("xls_stream_plain");
  struct Case {
    const char* name;
    std::string bytes;
    uint8_t version;
    std::string error;  // the start of lastError()
  };
  // open() gives 1, 2 and 3 for BIFF2 to BIFF4, 5 for this BIFF5 stream of 1995 and 6 for BIFF8.
  // Zero means refused, with the reason in lastError().
  const Case cases[] = {
      {"biff2.xls", RecordBuilder().bofOld(0x0009, 2, 0x0010).eof().str(), 1, ""},
      {"biff3.xls", RecordBuilder().bofOld(0x0209, 0, 0x0010).eof().str(), 2, ""},
      {"biff4.xls", RecordBuilder().bofOld(0x0409, 0, 0x0010).eof().str(), 3, ""},
      {"biff4w.xlw", RecordBuilder().bofOld(0x0409, 0x0400, 0x0100).eof().str(), 3, ""},
      {"biff5.xls", biff5Stream(), 5, ""},
      {"biff8.xls", biff8Stream(), 6, ""},
      {"empty.xls", "", 0, "is not a workbook: the file is empty"},
      {"text.csv", "a,b\n1,2\n", 0, "is not a workbook: it is a text file of comma-separated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir / c.name, c.bytes);
    CXLSStream stream;
    EXPECT_EQ(stream.open((dir / c.name).string()), c.version);
    EXPECT_EQ(stream.container(), XLSContainer::Plain);
    if (c.version) {
      EXPECT_EQ(stream.data(), c.bytes);
      EXPECT_EQ(stream.tell(), 0u);
      EXPECT_EQ(stream.lastError(), "");
    } else {
      EXPECT_EQ(stream.data(), "");
      // The message starts with the path and a space, so the expected text must be found at the
      // path's length plus one and not merely somewhere in it.
      EXPECT_EQ(stream.lastError().find(c.error), (dir / c.name).string().size() + 1)
          << stream.lastError();
    }
  }
}

TEST(XLSStreamTest, ExplainsFilesItCannotUse) {
  fs::path dir = test::scratchDir("xls_stream_refused");
  // "WorkbookX" shows that a stream's whole name has to match; beginning with "Workbook" is not
  // enough, even with a good BIFF8 stream inside.
  writeFile(dir / "nobook.xls", storage::buildCompoundFile(u"WorkbookX", biff8Stream()));
  writeFile(dir / "broken.xls", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 and nothing more");
  // Here the container is good and the stream has the right name, so the refusal comes from the
  // first record: "PK" is 0x50, 0x4B, read little-endian as type 0x4B50.
  writeFile(dir / "notbiff.xls", storage::buildCompoundFile(u"Workbook", "PK\3\4 zip"));
  struct Case {
    fs::path path;
    std::string error;
  };
  const Case cases[] = {
      {dir / "missing.xls", "no such file: " + (dir / "missing.xls").string()},
      {dir, dir.string() + " is a folder, not a workbook file"},
      {dir / "nobook.xls", (dir / "nobook.xls").string() +
                               " is not a workbook: it is a compound document (its compound file "
                               "holds the streams \"WorkbookX\" and no Workbook or Book stream)"},
      {dir / "broken.xls", (dir / "broken.xls").string() + " is not a workbook: "},
      {dir / "notbiff.xls", (dir / "notbiff.xls").string() +
                                " is not a workbook: unrecognised first record: the first record "
                                "0x4B50 is not a BOF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    CXLSStream stream;
    EXPECT_EQ(stream.open(c.path.string()), 0);
    // Only the start is compared, so a case can leave out the end of a message, as the broken file
    // does after "is not a workbook: ".
    EXPECT_EQ(stream.lastError().substr(0, c.error.size()), c.error);
    EXPECT_EQ(stream.data(), "");
  }
}

TEST(XLSStreamTest, FindsTheWorkbookStreamOfACompoundFile) {
  fs::path dir = test::scratchDir("xls_stream_compound");
  struct Case {
    const char* name;
    std::string file;
    uint8_t version;
    XLSContainer container;
  };
  const Case cases[] = {
      {"workbook.xls", storage::buildCompoundFile(u"Workbook", biff8Stream()), 6,
       XLSContainer::CompoundWorkbook},
      {"book.xls", storage::buildCompoundFile(u"Book", biff5Stream()), 5,
       XLSContainer::CompoundBook},
      // "Book" comes first in the directory, yet "Workbook" is the one read.
      {"both.xls", twoStreamCompoundFile(u"Book", biff5Stream(), u"Workbook", biff8Stream()), 6,
       XLSContainer::CompoundWorkbook},
      {"book_and_other.xls", twoStreamCompoundFile(u"Book", biff5Stream(), u"Workbook2", "x"), 5,
       XLSContainer::CompoundBook},
      // Names are found in any letter case.
      {"capitals.xls", storage::buildCompoundFile(u"WORKBOOK", biff8Stream()), 6,
       XLSContainer::CompoundWorkbook},
      {"book_capitals.xls", storage::buildCompoundFile(u"BOOK", biff5Stream()), 5,
       XLSContainer::CompoundBook},
      {"both_mixed.xls", twoStreamCompoundFile(u"BOOK", biff5Stream(), u"wOrKbOoK", biff8Stream()),
       6, XLSContainer::CompoundWorkbook},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir / c.name, c.file);
    CXLSStream stream;
    EXPECT_EQ(stream.open((dir / c.name).string()), c.version) << stream.lastError();
    EXPECT_EQ(stream.container(), c.container);
    uint8_t header[4];
    ASSERT_EQ(stream.readHeader(header), 4u);
    // BIFF5 and BIFF8 share the record type 0x0809, so these bytes show only that reading begins
    // at a BOF. Which of two streams was chosen shows in the version and the container.
    EXPECT_EQ(header[0], 0x09);
    EXPECT_EQ(header[1], 0x08);
  }
}

// A workbook stream whose sectors do not follow each other reads as its chain says: pieces in
// ascending order are gathered in the file's memory, any other order is copied.
TEST(XLSStreamTest, ReadsAStreamWhoseSectorsAreScattered) {
  fs::path dir = test::scratchDir("xls_stream_scattered");
  std::string stream = biff8Stream();
  // Filler after the EOF record lets a misplaced sector show: the letters repeat every 26 bytes,
  // which does not divide 512, so the sectors differ. Byte 512 is 'w' (3584 % 26 = 22) and byte
  // 1024 is 's' (7168 % 26 = 18).
  for (size_t i = stream.size(); i < 4096; ++i) stream += char('a' + i * 7 % 26);
  const std::vector<uint32_t> chains[] = {
      {2, 4, 6, 8, 10, 12, 14, 16},  // ascending, a sector of "Book" between each two
      {2, 3, 4, 5, 14, 15, 16, 17},  // two runs with "Book" between them
      {16, 14, 12, 10, 8, 6, 4, 2},  // descending
      {10, 2, 11, 3, 12, 4, 13, 5},  // back and forth
  };
  for (const auto& chain : chains) {
    SCOPED_TRACE(chain[0] * 100 + chain[1]);
    // Only the layout of this file is used: the FAT links, both start sectors and the Workbook
    // data are rewritten below, while both sizes stay 4096.
    std::string file = twoStreamCompoundFile(u"Book", biff5Stream(), u"Workbook", "");
    // "Book" takes the eight sectors the chain leaves over, so that no sector belongs to two
    // streams. For the first chain these are 3, 5 and so on up to 17.
    std::vector<uint32_t> book;
    for (uint32_t sector = 2; sector < 18; ++sector)
      if (std::find(chain.begin(), chain.end(), sector) == chain.end()) book.push_back(sector);
    // Rewrites the FAT entries of one stream: for {2, 4, ..., 16} entry 2 becomes 4, entry 4
    // becomes 6, and entry 16 gets the end mark.
    auto link = [&](const std::vector<uint32_t>& sectors) {
      for (size_t i = 0; i < sectors.size(); ++i)
        put32(file, 512 + 4 * sectors[i], i + 1 < sectors.size() ? sectors[i + 1] : 0xFFFFFFFE);
    };
    link(chain);
    link(book);
    // Offset 116 of a directory entry is its start sector; entry 1 is "Book" and entry 2
    // "Workbook". Without this the reader would enter the new chains at the old sectors 2 and 10.
    put32(file, 1024 + 128 + 116, book[0]);
    put32(file, 1024 + 256 + 116, chain[0]);
    for (size_t i = 0; i < chain.size(); ++i)
      file.replace(512 * (chain[i] + 1), 512, stream.substr(512 * i, 512));
    writeFile(dir / "scattered.xls", file);
    CXLSStream in;
    ASSERT_EQ(in.open((dir / "scattered.xls").string()), 6) << in.lastError();
    // The plain comparison keeps a failure from printing two strings of 4096 bytes.
    EXPECT_TRUE(in.data() == stream);
  }
}

// The corpus files open from the container the manifest names, with the version it names,
// except the ones refused on purpose, which must stay refused for their reason.
TEST(XLSStreamTest, OpensEveryCorpusFile) {
  if (test::corpusDir().empty()) GTEST_SKIP() << "no corpus beside the checkout";
  std::map<std::string, std::pair<std::string, std::string>> manifest;  // container, biff
  std::ifstream in(test::corpusDir() / "MANIFEST.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string file, source, original, container, biff;
    // The fields are taken in the order of the tab-separated columns; source and original are read
    // only to get past them.
    std::getline(fields, file, '\t');
    std::getline(fields, source, '\t');
    std::getline(fields, original, '\t');
    std::getline(fields, container, '\t');
    std::getline(fields, biff, '\t');
    manifest[file] = {container, biff};
  }
  const std::map<std::string, XLSContainer> containers = {
      {"cfb-Workbook", XLSContainer::CompoundWorkbook},
      {"cfb-Book", XLSContainer::CompoundBook},
      {"plain", XLSContainer::Plain},
  };
  // A manifest entry of BIFF5 allows two results, as open() tells apart two versions that the
  // manifest does not.
  const std::map<std::string, std::vector<uint8_t>> versions = {
      {"BIFF2", {1}}, {"BIFF3", {2}}, {"BIFF4", {3}}, {"BIFF5", {4, 5}}, {"BIFF8", {6}},
  };
  int opened = 0;
  for (const fs::path& path : test::corpusFiles()) {
    auto it = manifest.find(path.filename().string());
    // Files that the manifest does not list are passed over without a failure.
    if (it == manifest.end()) continue;
    SCOPED_TRACE(path.filename().string());
    auto [container, biff] = it->second;
    CXLSStream stream;
    uint8_t version = stream.open(path.string());
    // This comes before the lookup of versions, because a refused file may well have a known BIFF
    // version in the manifest and would then be expected to open.
    if (auto refused = test::refusedCorpusFiles().find(path.filename().string());
        refused != test::refusedCorpusFiles().end()) {
      EXPECT_EQ(version, 0);
      EXPECT_NE(stream.lastError().find(refused->second), std::string::npos) << stream.lastError();
      continue;
    }
    auto expected = versions.find(biff);
    // A file whose version or container is not in the tables above must be refused, so a new kind
    // of corpus file needs an entry there first.
    if (expected == versions.end() || !containers.count(container)) {
      EXPECT_EQ(version, 0) << "a file without a known BIFF version opened";
      continue;
    }
    EXPECT_EQ(stream.container(), containers.at(container)) << stream.lastError();
    EXPECT_NE(std::find(expected->second.begin(), expected->second.end(), version),
              expected->second.end())
        << "version " << int(version) << ": " << stream.lastError();
    opened += version != 0;
  }
  // Without this the test would pass having checked nothing, for instance with an unreadable
  // manifest, where every file is skipped.
  EXPECT_GT(opened, 0);
}

}  // namespace
}  // namespace kelda
