// Compound files built to loop, to point at themselves or to claim far more than they hold:
// parsing ends quickly, within memory tied to the file's size, and either rejects the file
// with a reason or yields no more stream bytes than the file holds.
#include <gtest/gtest.h>

#include <functional>

#include "kelda/platform/storage/compound_file.h"
#include "tests/hostile/contained.h"
#include "tests/support/cfb_builder.h"

namespace kelda::test {
namespace {

using storage::CompoundFile;

// Root children: 1 "Workbook" (9000 bytes in the FAT), 2 "Small" (mini stream), 3 "Sub".
CfbImage sample() {
  return CfbBuilder()
      .stream(u"Workbook", std::string(9000, 'w'))
      .stream(u"Small", std::string(300, 's'))
      .storage(u"Sub")
      .build();
}

// A 7.5 MB file whose FAT needs one DIFAT sector.
CfbImage difatSample() {
  return CfbBuilder().stream(u"Workbook", std::string(7500000, 'w')).build();
}

constexpr size_t kLeft = 68, kRight = 72, kChild = 76, kStart = 116, kSize = 120;

struct Case {
  const char* name;
  std::function<CfbImage()> sampleFile;
  std::function<void(CfbImage&)> breakIt;
  const char* reason;  // text within the rejection's reason, or null when the file must parse
};

// Parses the file and returns what went wrong: a rejection that was not wanted or had the
// wrong reason, an acceptance that was not wanted, a stream longer than the file.
std::string verdict(const std::string& bytes, const char* reason) {
  std::string why;
  auto file = CompoundFile::parse(bytes, &why);
  if (reason) {
    if (file) return "parsed, expected a rejection naming \"" + std::string(reason) + "\"";
    return why.find(reason) == std::string::npos ? "rejected with \"" + why + "\"" : "";
  }
  if (!file) return "rejected with \"" + why + "\"";
  for (const storage::DirectoryEntry& entry : file->rootEntries()) {
    auto stream = file->readStream(entry.name);
    if (stream && stream->size() > bytes.size()) {
      return "a stream of " + std::to_string(stream->size()) + " bytes from a file of " +
             std::to_string(bytes.size());
    }
  }
  return "";
}

TEST(StorageBoundsTest, HostileStructureEndsWithinBounds) {
  const Case cases[] = {
      {"stream chain loops back to its start", sample,
       [](CfbImage& f) { f.put32(f.fatEntryAt(f.entrySectors[0][5]), f.entrySectors[0][0]); },
       nullptr},
      {"every FAT entry points at its own sector", sample,
       [](CfbImage& f) {
         for (uint32_t s = 0; s < f.bytes.size() / 512 - 1; ++s) f.put32(f.fatEntryAt(s), s);
       },
       "already in the chain"},
      {"directory chain points at itself", sample,
       [](CfbImage& f) { f.put32(f.fatEntryAt(f.directorySectors[0]), f.directorySectors[0]); },
       "leads back to sector"},
      {"storage is its own child", sample, [](CfbImage& f) { f.put32(f.entryAt(3) + kChild, 3); },
       nullptr},
      {"siblings point at each other", sample,
       [](CfbImage& f) {
         f.put32(f.entryAt(1) + kLeft, 2);
         f.put32(f.entryAt(2) + kRight, 1);
       },
       nullptr},
      {"stream of 4 GB in a 10 KB file", sample,
       [](CfbImage& f) { f.put32(f.entryAt(1) + kSize, 0xFFFFFFFF); }, nullptr},
      {"stream starting at the last sector number", sample,
       [](CfbImage& f) { f.put32(f.entryAt(1) + kStart, 0xFFFFFFFA); }, nullptr},
      {"mini stream of 4 GB", sample,
       [](CfbImage& f) { f.put32(f.entryAt(0) + kSize, 0xFFFFFFFF); },
       "claims a mini stream of 4294967295 bytes"},
      {"mini FAT chain points at itself", sample,
       [](CfbImage& f) {
         uint32_t mini = f.entrySectors[1][1];
         f.put32(f.miniFatEntryAt(mini), mini);
       },
       nullptr},
      {"FAT sector count of 2^32-1", sample, [](CfbImage& f) { f.put32(0x2C, 0xFFFFFFFF); },
       "claims 4294967295 FAT sectors"},
      {"DIFAT chain points at itself", difatSample,
       [](CfbImage& f) {
         const uint32_t fatCount = static_cast<uint32_t>(f.fatSectors.size());
         f.put32(0x2C, fatCount + 127);
         f.put32(f.sectorAt(f.difatSectors[0]) + 508, f.difatSectors[0]);
         for (uint32_t slot = fatCount - 109; slot < 127; ++slot) {
           f.put32(f.sectorAt(f.difatSectors[0]) + 4 * slot, f.fatSectors[0]);
         }
       },
       "the DIFAT chain loops"},
      {"DIFAT sector count of 2^32-1", difatSample, [](CfbImage& f) { f.put32(0x48, 0xFFFFFFFF); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CfbImage image = c.sampleFile();
    c.breakIt(image);
    std::string failure = runContained([&] { return verdict(image.bytes, c.reason); },
                                       64 * 1024 * 1024 + 16 * image.bytes.size());
    EXPECT_EQ(failure, "");
  }
}

}  // namespace
}  // namespace kelda::test
