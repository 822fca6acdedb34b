// The reader on files laid out by the test builder: sound files of both versions, tree
// order, and a table of broken ones.
#include "kelda/platform/storage/compound_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "tests/support/cfb_builder.h"
#include "tests/support/paths.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC sets a macro of its own under AddressSanitizer, while Clang answers through __has_feature.
// The Clang test sits in a nested #if because a preprocessor without __has_feature could not parse
// the call on the #elif line.
#define KELDA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELDA_ASAN 1
#endif
#endif

namespace kelda::storage {
namespace {

using test::CfbBuilder;
using test::CfbImage;

constexpr uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;

// Byte i is i * 7 + seed + i / 251, cut to 8 bits. The first term alone repeats every 256 bytes,
// which would make all 512-byte sectors of a stream equal and hide sectors read in the wrong
// order. With i / 251 added, sector 0 starts with seed and sector 1 (i = 512) with seed + 2.
// Different seeds tell streams apart.
std::string patterned(size_t size, int seed) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + seed + i / 251) & 0xFF);
  return data;
}

// Root children: 0 "Workbook" (FAT, 5000 bytes), 1 "Small" (mini stream), 2 "Sub" (storage).
CfbImage sample(uint16_t version = 3) {
  // The sizes choose the storage: 5000 bytes lie above the 4096-byte cutoff and take ten 512-byte
  // sectors in version 3, while 300 bytes take five 64-byte mini sectors. Many expected numbers
  // below (5120, 512, 320, 14 sectors, 4 entries) follow from this layout, so changing a size here
  // means working them out again.
  return CfbBuilder(version)
      .stream(u"Workbook", patterned(5000, 1))
      .stream(u"Small", patterned(300, 2))
      .storage(u"Sub")
      .build();
}

TEST(CompoundFileTest, ReadsBothVersions) {
  for (uint16_t version : {3, 4}) {
    SCOPED_TRACE(version);
    CfbImage image = sample(version);
    std::string why;
    auto file = CompoundFile::parse(image.bytes, &why);
    ASSERT_TRUE(file) << why;
    EXPECT_EQ(file->majorVersion(), version);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(file->defects().empty()) << file->defects().front();
    EXPECT_EQ(file->readStream(u"Workbook"), patterned(5000, 1));
    EXPECT_EQ(file->readStream(u"Small"), patterned(300, 2));
    EXPECT_EQ(file->readStream(u"WORKBOOK"), patterned(5000, 1));  // names in any case
    EXPECT_EQ(file->readStream(u"sMALL"), patterned(300, 2));
    EXPECT_EQ(file->readStream(u"Workbook2"), std::nullopt);
    EXPECT_EQ(file->readStream(u"Sub"), std::nullopt);  // a storage is not a stream
  }
}

TEST(CompoundFileTest, ListsRootEntriesInTreeOrder) {
  // Compound file directories sort shorter names first and compare names of equal length in upper
  // case. So "abc" comes before "VBA", both come before the four letters of "Book", and the
  // 19-character summary name comes last, whatever order they were added in.
  auto file = CompoundFile::parse(CfbBuilder()
                                      .stream(u"Workbook", "abc")
                                      .stream(u"\x05SummaryInformation", "")
                                      .storage(u"VBA")
                                      .stream(u"Book", std::string(4096, 'b'))
                                      .stream(u"abc", "x")
                                      .build()
                                      .bytes);
  ASSERT_TRUE(file);
  std::vector<std::u16string> names;
  for (const DirectoryEntry& entry : file->rootEntries()) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"abc", u"VBA", u"Book", u"Workbook",
                                                u"\x05SummaryInformation"}));
  const DirectoryEntry& vba = file->rootEntries()[1];
  EXPECT_TRUE(vba.isStorage && !vba.isStream);
  const DirectoryEntry& book = file->rootEntries()[2];
  EXPECT_TRUE(book.isStream && !book.isStorage);
  // 4096 is exactly the mini stream cutoff, the smallest size that belongs in ordinary sectors.
  EXPECT_EQ(book.size, 4096u);
  // An empty stream reads as an empty string, which is distinct from the nullopt given for a
  // missing name or a storage.
  EXPECT_EQ(file->readStream(u"\x05SummaryInformation"), "");
}

TEST(CompoundFileTest, ReadsFatThroughDifatSectors) {
  // The bytes fill 14,649 sectors of 512. A FAT sector maps 128 sectors and the header has room
  // for 109 FAT sectors, so files beyond 109 * 128 = 13,952 sectors need a DIFAT sector for the
  // rest.
  std::string big = patterned(7500000, 3);  // 116 FAT sectors: 7 listed in a DIFAT sector
  CfbImage image = CfbBuilder().stream(u"Workbook", big).stream(u"Small", "tiny").build();
  ASSERT_EQ(image.difatSectors.size(), 1u);
  auto file = CompoundFile::parse(image.bytes);
  ASSERT_TRUE(file);
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of stream data.
  EXPECT_TRUE(*file->readStream(u"Workbook") == big);
  EXPECT_EQ(file->readStream(u"Small"), "tiny");
}

TEST(CompoundFileTest, IsCompoundFileChecksTheSignature) {
  auto dir = test::scratchDir("storage_signature");
  // The stream objects are temporaries, closed at the end of their statement, so the bytes are on
  // disk before the checks below open the files.
  std::ofstream(dir / "cfb.xls", std::ios::binary) << sample().bytes;
  std::ofstream(dir / "plain.xls", std::ios::binary) << "\x09\x08\x10\x00";
  EXPECT_TRUE(isCompoundFile((dir / "cfb.xls").string()));
  EXPECT_FALSE(isCompoundFile((dir / "plain.xls").string()));
  EXPECT_FALSE(isCompoundFile((dir / "missing.xls").string()));
  EXPECT_FALSE(isCompoundFile(dir.string()));
  std::string why;
  EXPECT_FALSE(CompoundFile::openFile((dir / "missing.xls").string(), &why));
  EXPECT_NE(why.find("missing.xls\": No such file or directory"), std::string::npos) << why;
  EXPECT_TRUE(CompoundFile::openFile((dir / "cfb.xls").string()));
}

// Where the sample keeps things.
uint32_t fatStreamSector(const CfbImage& image, size_t index) {
  // entrySectors counts the streams in the order they were added, from 0, whereas entryAt counts
  // directory entries with the root as 0. "Workbook" is therefore entrySectors[0] but entryAt(1),
  // and "Small" is entrySectors[1] but entryAt(2).
  return image.entrySectors[0][index];
}
size_t rootAt(const CfbImage& image) {
  // The cases add field offsets to an entry's position: 66 for the type, 72 for the right sibling,
  // 76 for the child, 116 for the start sector and 120 for the size.
  return image.entryAt(0);
}
size_t workbookAt(const CfbImage& image) {
  return image.entryAt(1);
}

// One way to damage a sound image. breakIt edits the image in place and may use its recorded
// sector lists, which still describe the layout before the damage.
struct BrokenCase {
  const char* name;
  std::function<void(CfbImage&)> breakIt;
  const char* reason;  // expected text within the reason
};

// A 7.5 MB file whose FAT needs one DIFAT sector.
CfbImage difatSample() {
  // The contents do not matter, since the DIFAT cases are refused before any stream is read; only
  // the size counts.
  return CfbBuilder().stream(u"Workbook", std::string(7500000, 'w')).build();
}

// The sector numbers in the expected reasons rest on the sample's layout: the FAT in sector 0, the
// directory in 1, the mini FAT in 2, then one sector of mini stream and ten of "Workbook", 14 in
// all.
std::vector<std::pair<BrokenCase, CfbImage>> brokenFiles() {
  const std::vector<BrokenCase> cases = {
      {"short file", [](CfbImage& f) { f.bytes.resize(100); },
       "the file holds 100 bytes, fewer than the 512-byte compound file header"},
      {"signature", [](CfbImage& f) { f.bytes[7] = 0; },
       "the file starts with D0 CF 11 E0 A1 B1 1A 00 instead of the compound file signature "
       "D0 CF 11 E0 A1 B1 1A E1"},
      {"major version", [](CfbImage& f) { f.put16(0x1A, 5); },
       "major version 5 is not supported (expected 3 or 4)"},
      {"sector shift", [](CfbImage& f) { f.put16(0x1E, 10); },
       "sector shift 10 is not valid for version 3 (expected 9)"},
      {"v3 sector shift in v4", [](CfbImage& f) { f.put16(0x1A, 4); },
       "sector shift 9 is not valid for version 4 (expected 12)"},
      {"mini sector shift", [](CfbImage& f) { f.put16(0x20, 7); },
       "mini sector shift 7 is not valid (expected 6)"},
      {"mini stream cutoff", [](CfbImage& f) { f.put32(0x38, 2048); },
       "mini stream cutoff 2048 is not valid (expected 4096)"},
      {"no FAT", [](CfbImage& f) { f.put32(0x2C, 0); },
       "the header claims no FAT sector (expected at least 1)"},
      {"FAT count beyond the file", [](CfbImage& f) { f.put32(0x2C, 0xFFFFFFFF); },
       "the header claims 4294967295 FAT sectors but the file holds only"},
      {"FAT sector beyond the file", [](CfbImage& f) { f.put32(0x4C, 99999); },
       "header DIFAT slot 0 names FAT sector 99999, beyond the"},
      {"directory start beyond the file", [](CfbImage& f) { f.put32(0x30, 99999); },
       "the directory chain starts at sector 99999, outside the"},
      {"directory chain loops",
       [](CfbImage& f) { f.put32(f.fatEntryAt(f.directorySectors[0]), f.directorySectors[0]); },
       "leads back to sector"},
      {"directory chain runs into a free sector",
       [](CfbImage& f) { f.put32(f.fatEntryAt(f.directorySectors[0]), kFree); },
       "leads to FREESECT (expected another sector or ENDOFCHAIN)"},
      {"directory chain leaves the file",
       [](CfbImage& f) { f.put32(f.fatEntryAt(f.directorySectors[0]), 77777); },
       "the directory chain at sector 1 leads outside the 14 sectors present (expected another "
       "sector or ENDOFCHAIN)"},
      {"first entry not the root", [](CfbImage& f) { f.bytes[rootAt(f) + 66] = 1; },
       "directory entry 0 has type 1 (expected 5, the root storage)"},
      {"root child outside the directory", [](CfbImage& f) { f.put32(rootAt(f) + 76, 500); },
       "directory entry 0 names entry 500 as its child, outside the 4 entries of the directory"},
      {"root child is the root", [](CfbImage& f) { f.put32(rootAt(f) + 76, 0); },
       "directory entry 0 names entry 0 as its child, itself"},
      {"sibling is itself", [](CfbImage& f) { f.put32(workbookAt(f) + 72, 1); },
       "directory entry 1 names entry 1 as its right sibling, itself"},
      {"mini stream larger than the file", [](CfbImage& f) { f.put64(rootAt(f) + 120, 100000); },
       "the root entry claims a mini stream of 100000 bytes but its chain holds 512"},
      {"mini stream outside the file", [](CfbImage& f) { f.put32(rootAt(f) + 116, 88888); },
       "the mini stream (the root entry's chain) starts at sector 88888, outside the"},
      {"mini FAT chain loops",
       [](CfbImage& f) { f.put32(f.fatEntryAt(f.miniFatSectors[0]), f.miniFatSectors[0]); },
       "the mini FAT chain at sector 2 leads back to sector 2, already in the chain"},
  };
  // These need an image with a real DIFAT sector, which the small sample does not have.
  const std::vector<BrokenCase> difatCases = {
      {"DIFAT sector outside the file", [](CfbImage& f) { f.put32(0x44, 99999); },
       "DIFAT sector #0 is sector 99999, beyond the"},
      {"DIFAT loops",
       [](CfbImage& f) {
         // Claim one more DIFAT sector's worth of FAT sectors and link the DIFAT to itself.
         const uint32_t fatCount = static_cast<uint32_t>(f.fatSectors.size());
         // A DIFAT sector lists 127 FAT sectors and keeps its last four bytes, at offset 508, for
         // the link to the next. The raised count is 116 + 127 = 243, more than the 109 + 127 =
         // 236 that the header and one DIFAT sector can list, so the reader has to follow the
         // link.
         f.put32(0x2C, fatCount + 127);
         f.put32(f.sectorAt(f.difatSectors[0]) + 508, f.difatSectors[0]);
         // Slots 0 to 6 already name the FAT sectors that did not fit in the header (116 - 109 =
         // 7). Slots 7 to 126 are filled with an existing FAT sector, so the sector looks as full
         // as the raised count implies and the loop is the fault that shows.
         for (uint32_t slot = fatCount - 109; slot < 127; ++slot) {
           f.put32(f.sectorAt(f.difatSectors[0]) + 4 * slot, f.fatSectors[0]);
         }
       },
       "the DIFAT chain loops: DIFAT sector #1 is sector 116, already in the chain"},
      {"FAT sector listed in the DIFAT outside the file",
       [](CfbImage& f) { f.put32(f.sectorAt(f.difatSectors[0]), 0xFFFFFFF0); },
       "DIFAT sector #0 slot 0 names FAT sector 4294967280, beyond the"},
  };
  std::vector<std::pair<BrokenCase, CfbImage>> files;
  for (const BrokenCase& c : cases) files.emplace_back(c, sample());
  // The large image is built once and copied for each case. The damage is done only after the
  // copying, so no case sees another's.
  CfbImage difat = difatSample();
  for (const BrokenCase& c : difatCases) files.emplace_back(c, difat);
  for (auto& [c, image] : files) c.breakIt(image);
  return files;
}

// Each broken file gives null and the expected reason. Outside ASan the parsing runs in a
// child process limited in address space and time, so a claimed size that the reader trusted
// (or a loop) would show as a failure instead of exhausting the machine.
TEST(CompoundFileTest, BrokenStructureGivesNullWithReason) {
  // Built before the fork and before memory use is measured, so the images themselves count in the
  // baseline and not against the headroom.
  auto files = brokenFiles();
  auto check = [&] {
    for (auto& [c, image] : files) {
      SCOPED_TRACE(c.name);
      std::string why;
      EXPECT_FALSE(CompoundFile::parse(image.bytes, &why));
      EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
  };
#ifdef KELDA_ASAN
  // AddressSanitizer reserves a vast range of address space for its shadow memory, so a limit on
  // address space cannot work with it; the checks run in this process instead.
  check();
#else
  // The child's limit: what it uses now, plus eight times the largest input.
  std::ifstream statm("/proc/self/statm");
  // The first field of statm is the total program size in pages, the same address space that
  // RLIMIT_AS bounds.
  long pages = 0;
  statm >> pages;
  // The headroom is about 61 MB. The case claiming 4294967295 FAT sectors would need some 17 GB
  // for a list of their four-byte numbers, so allocating by the claim fails here at once.
  rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + 8 * 7600000;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit memory{limit, limit};
    setrlimit(RLIMIT_AS, &memory);
    // A parser stuck in a loop is ended by SIGALRM, which the parent sees as a child that did not
    // exit normally.
    alarm(20);
    check();
    // Failures recorded in the child do not reach the parent's test result, so the exit code
    // carries them. _exit also keeps the child from running the parent's exit handlers.
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the child failed a check, ran out of memory or hung (status " << status << ")";
  if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) check();  // show which case
#endif
}

// Two chains that claim one sector are cross-linked. Between structures, or between two
// streams (whose bytes they are is not known), the file is refused with both chains named.
TEST(CompoundFileTest, CrossLinkedChainsRefuseWithTheirReason) {
  // The reason is a function of the image because the sector numbers it quotes are known only once
  // the image has been built.
  struct Case {
    const char* name;
    std::function<CfbImage()> make;
    std::function<void(CfbImage&)> breakIt;
    std::function<std::string(const CfbImage&)> reason;
  };
  // Both streams exceed the cutoff, so they share the FAT; the pair after this one stays below it
  // and shares the mini FAT.
  auto twoStreams = [] {
    return CfbBuilder()
        .stream(u"Book", patterned(5000, 3))
        .stream(u"Workbook", patterned(5000, 1))
        .build();
  };
  auto twoSmall = [] {
    return CfbBuilder()
        .stream(u"Tiny", patterned(200, 3))
        .stream(u"Small", patterned(300, 2))
        .build();
  };
  // The wrapper is needed because a default argument is lost when a function is converted to
  // std::function<CfbImage()>.
  auto sampleV3 = [] { return sample(); };
  auto sector = [](uint32_t n) { return std::to_string(n); };
  const Case cases[] = {
      {"mini FAT chain in the directory's sector", sampleV3,
       [](CfbImage& f) { f.put32(0x3C, f.directorySectors[0]); },
       [&](const CfbImage& f) {
         return "the mini FAT chain runs into sector " + sector(f.directorySectors[0]) +
                ", which the directory chain holds (the chains are cross-linked)";
       }},
      {"mini stream in the directory's sector", sampleV3,
       [](CfbImage& f) { f.put32(rootAt(f) + 116, f.directorySectors[0]); },
       [&](const CfbImage& f) {
         return "the mini stream (the root entry's chain) runs into sector " +
                sector(f.directorySectors[0]) + ", which the directory chain holds";
       }},
      {"two streams share sectors", twoStreams,
       // "Book" comes first in tree order; "Workbook" starts inside its chain.
       [](CfbImage& f) { f.put32(f.entryAt(2) + 116, f.entrySectors[0][3]); },
       [&](const CfbImage& f) {
         // The stream that comes later in tree order is reported as running into the earlier one's
         // sector, so swapping the names would change the message.
         return "stream \"Workbook\" runs into sector " + sector(f.entrySectors[0][3]) +
                ", which stream \"Book\" holds (the chains are cross-linked)";
       }},
      {"two small streams share a mini sector", twoSmall,
       // "Tiny" comes first in tree order; the last link of "Small" leads into it.
       [](CfbImage& f) { f.put32(f.miniFatEntryAt(f.entrySectors[1][3]), f.entrySectors[0][1]); },
       [&](const CfbImage& f) {
         return "stream \"Small\" runs into mini sector " + sector(f.entrySectors[0][1]) +
                ", which stream \"Tiny\" holds";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CfbImage image = c.make();
    c.breakIt(image);
    std::string why;
    EXPECT_FALSE(CompoundFile::parse(image.bytes, &why));
    // Taking the reason after the damage is fine: it reads the recorded sector lists, which
    // breakIt leaves alone.
    EXPECT_NE(why.find(c.reason(image)), std::string::npos) << why;
  }
}

// Faults inside one stream's chain shorten that stream and leave a defect; the rest of the file
// reads normally.
TEST(CompoundFileTest, BrokenStreamYieldsTheBytesThatAreThere) {
  // expectedSize is the length that can still be read, and a null defect means that the file must
  // report none.
  struct Case {
    const char* name;
    std::function<void(CfbImage&)> breakIt;
    std::u16string stream;
    size_t expectedSize;
    const char* defect;
  };
  // The sizes count whole sectors up to the fault. Cutting the link of the second sector leaves 2
  // * 512 = 1024 bytes, and looping from the third leaves 1536. An oversized claim yields the full
  // chain of 5120, including 120 bytes of padding. Dropping the file's last 1024 bytes removes two
  // of the ten sectors and leaves 4096.
  const Case cases[] = {
      {"size beyond the chain", [](CfbImage& f) { f.put32(workbookAt(f) + 120, 1000000); },
       u"Workbook", 5120, "stream \"Workbook\" claims 1000000 bytes but its chain holds 5120"},
      {"chain cut", [](CfbImage& f) { f.put32(f.fatEntryAt(fatStreamSector(f, 1)), kFree); },
       u"Workbook", 1024, "leads to FREESECT"},
      {"chain loops",
       [](CfbImage& f) { f.put32(f.fatEntryAt(fatStreamSector(f, 2)), fatStreamSector(f, 0)); },
       u"Workbook", 1536, "leads back to sector"},
      {"chain ends early", [](CfbImage& f) { f.put32(f.fatEntryAt(fatStreamSector(f, 0)), kEnd); },
       u"Workbook", 512, "claims 5000 bytes but its chain holds 512"},
      {"start outside the file", [](CfbImage& f) { f.put32(workbookAt(f) + 116, 123456); },
       u"Workbook", 0, "stream \"Workbook\" starts at sector 123456"},
      {"mini chain leaves the mini stream",
       [](CfbImage& f) { f.put32(f.miniFatEntryAt(f.entrySectors[1][0]), 4000); }, u"Small", 64,
       "mini FAT: 1 entries point outside its 5 items"},
      {"file cut inside the stream", [](CfbImage& f) { f.bytes.resize(f.bytes.size() - 1024); },
       u"Workbook", 5000 - 1024 + 120, "claims 5000 bytes but its chain holds 4096"},
      {"v3 size with garbage in the high half",
       [](CfbImage& f) { f.put32(workbookAt(f) + 124, 0xDEADBEEF); }, u"Workbook", 5000, nullptr},
      {"sibling outside the directory", [](CfbImage& f) { f.put32(workbookAt(f) + 72, 400); },
       u"Small", 300, "names entry 400 as its right sibling, outside the 4 entries"},
      // A stream that runs into a structure's sector ends before it: the structure owns it.
      {"chain runs into the directory",
       [](CfbImage& f) { f.put32(f.fatEntryAt(fatStreamSector(f, 1)), f.directorySectors[0]); },
       u"Workbook", 1024,
       "which the directory chain holds (the chains are cross-linked); the stream ends before it"},
      {"chain runs into a FAT sector",
       [](CfbImage& f) { f.put32(f.fatEntryAt(fatStreamSector(f, 1)), f.fatSectors[0]); },
       u"Workbook", 1024, "which the FAT holds (the chains are cross-linked); the stream ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CfbImage image = sample();
    c.breakIt(image);
    std::string why;
    auto file = CompoundFile::parse(image.bytes, &why);
    ASSERT_TRUE(file) << why;
    auto stream = file->readStream(c.stream);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->size(), c.expectedSize);
    std::string expected = c.stream == u"Small" ? patterned(300, 2) : patterned(5000, 1);
    // The result may be shorter than the original or run on into sector padding, so only the
    // shared length is compared; the size check above covers the rest.
    size_t common = std::min(stream->size(), expected.size());
    EXPECT_TRUE(stream->compare(0, common, expected, 0, common) == 0) << "bytes differ";
    if (c.defect) {
      bool found = false;
      // A substring in any one of the defects is enough, as a single fault may leave more than one
      // sentence.
      for (const auto& d : file->defects()) found |= d.find(c.defect) != std::string::npos;
      EXPECT_TRUE(found) << (file->defects().empty() ? "no defect" : file->defects().front());
    } else {
      EXPECT_TRUE(file->defects().empty());
    }
  }
}

// Defects where the data still say one thing are mended, and each leaves its sentence.
TEST(CompoundFileTest, MendedDefectsReadWithTheirDiagnostic) {
  // Unlike the shortened streams above, these cases give the complete bytes expected and the full
  // text of the defect.
  struct Case {
    const char* name;
    std::function<CfbImage()> make;
    std::function<void(CfbImage&)> breakIt;
    std::u16string stream;
    std::string expected;
    const char* defect;
  };
  const std::string workbook = patterned(5000, 1), small = patterned(300, 2);
  // 100,000 bytes take 196 sectors, more than the 128 that one FAT sector maps.
  const std::string big = patterned(100000, 4);  // two FAT sectors
  std::string zeroTail = workbook;
  // The tenth sector of "Workbook" holds 5000 - 9 * 512 = 392 stream bytes. Cutting 300 bytes off
  // the file leaves 212 of that sector, so 392 - 212 = 180 stream bytes are lost and the other 120
  // were padding.
  std::fill(zeroTail.end() - 180, zeroTail.end(), '\0');
  auto sampleV3 = [] { return sample(); };
  auto twoFatSectors = [&] { return CfbBuilder().stream(u"Workbook", big).build(); };
  // A mini stream claim of 1000 bytes is mended, while the 100000 among the broken files is
  // refused. The claim of 3000 for "Small" stays below the cutoff of 4096, so the stream is still
  // looked up in the mini FAT, where its five mini sectors give 320 bytes: the 300 written and 20
  // zeros.
  const Case cases[] = {
      {"last sector cut short", sampleV3, [](CfbImage& f) { f.bytes.resize(f.bytes.size() - 300); },
       u"Workbook", zeroTail, "the last sector is cut short by 300 bytes; they read as zeros"},
      {"mini stream larger than the root's chain", sampleV3,
       [](CfbImage& f) { f.put64(rootAt(f) + 120, 1000); }, u"Small", small,
       "the root entry claims a mini stream of 1000 bytes but its chain holds 512; using those"},
      {"mini stream entry larger than its chain", sampleV3,
       [](CfbImage& f) { f.put32(f.entryAt(2) + 120, 3000); }, u"Small",
       small + std::string(20, '\0'), "stream \"Small\" claims 3000 bytes but its chain holds 320"},
      {"FAT sector count below the DIFAT entries", twoFatSectors,
       [](CfbImage& f) { f.put32(0x2C, 1); }, u"Workbook", big,
       "the DIFAT lists 1 FAT sectors beyond the header's 1; using them"},
      {"garbage in unused DIFAT slots", sampleV3,
       [](CfbImage& f) {
         // The header's 109 DIFAT slots start at 0x4C and the sample uses only slot 0. Slot 7 gets
         // a number far outside the file; slot 108, the last, gets 0, which names a sector that
         // exists but still counts as unused.
         f.put32(0x4C + 4 * 7, 0x12345678);
         f.put32(0x4C + 4 * 108, 0);
       },
       u"Workbook", workbook, "the DIFAT holds 2 unused slots that are not FREESECT; ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CfbImage image = c.make();
    c.breakIt(image);
    std::string why;
    auto file = CompoundFile::parse(image.bytes, &why);
    ASSERT_TRUE(file) << why;
    EXPECT_TRUE(file->readStream(c.stream) == c.expected) << "stream bytes differ";
    // The whole list is compared, so the mended defect must be the only one and its wording must
    // match exactly.
    EXPECT_EQ(file->defects(), std::vector<std::string>{c.defect});
  }
}

// In version 4 the size is 64 bits wide: a huge claim must not be believed.
TEST(CompoundFileTest, HugeV4SizeReadsWhatIsThere) {
  CfbImage image = sample(4);
  image.put64(workbookAt(image) + 120, uint64_t{1} << 60);
  auto file = CompoundFile::parse(image.bytes);
  ASSERT_TRUE(file);
  // Tree order puts "Sub" and "Small" before "Workbook", hence index 2. The entry keeps the size
  // as claimed; only reading is bounded by the chain.
  EXPECT_EQ(file->rootEntries()[2].size, uint64_t{1} << 60);
  // Version 4 sectors hold 4096 bytes, so the 5000 bytes written occupy two of them, 8192 bytes
  // with padding.
  EXPECT_EQ(file->readStream(u"Workbook")->size(), 8192u);
}

}  // namespace
}  // namespace kelda::storage
