// Pictures through a read and a write: Apache POI lists the same picture shapes (sheet,
// picture type, SHA-256 of the bytes, cell anchor) in every corpus file and in our copy
// of it. Pictures inside group shapes are not kept (the reader says so); POI's list of
// them in the originals is counted, not compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "tests/roundtrip/corpus.h"

namespace kelda::test {
namespace {

struct Listing {
  bool opened = true;
  std::vector<std::string> pictures;  // "picture" lines without their tag, sorted
  size_t grouped = 0;
};

// PoiPictures' output by path.
std::map<std::string, Listing> parseListing(const std::string& text) {
  std::map<std::string, Listing> out;
  Listing* current = nullptr;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::string tag = line.substr(0, line.find('\t'));
    if (tag == "file") {
      current = &out[line.substr(5)];
    } else if (!current) {
      continue;
    } else if (tag == "error") {
      current->opened = false;
    } else if (tag == "picture") {
      current->pictures.push_back(line.substr(8));
    } else if (tag == "grouped") {
      ++current->grouped;
    }
  }
  for (auto& [path, listing] : out) std::sort(listing.pictures.begin(), listing.pictures.end());
  return out;
}

// Files whose pictures POI lists otherwise in the original than in our copy, and why.
const std::map<std::string, std::string> kDifferences = {
    {"poi__angelo.edu_content_files_19555-nsse-2011-multiyear-benchmark.xls",
     "the sheet substreams are not in the order of their BOUNDSHEET records: POI finds the "
     "drawings of the first three sheets only (7 pictures), our copy holds all 11"},
    {"poi__external_image.xls",
     "a linked picture (a picture frame naming a file outside the workbook, with no stored "
     "picture) is not kept: the reader says so"},
};

TEST(RoundTripPictures, PoiListsThePicturesOfTheOriginalInOurCopy) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  if (!havePoi()) GTEST_SKIP() << "POI or a JDK absent";
  // One JVM for the originals and the copies.
  const std::string out =
      runPoi({"tests/roundtrip/PoiPictures.java"}, "PoiPictures", originalsAndCopies());
  ASSERT_FALSE(HasFailure());
  auto listings = parseListing(out);

  size_t withPictures = 0, pictures = 0, kept = 0, grouped = 0, unopened = 0;
  std::map<std::string, size_t> byType;
  std::set<std::string> differencesSeen;
  for (const auto& f : writtenCorpus()) {
    const Listing& before = listings[f.original.string()];
    const Listing& after = listings[f.written.string()];
    if (!before.opened) {
      ++unopened;
      continue;
    }
    if (before.pictures.empty()) continue;
    ++withPictures;
    pictures += before.pictures.size();
    grouped += before.grouped;
    std::vector<std::string> common;
    std::set_intersection(before.pictures.begin(), before.pictures.end(), after.pictures.begin(),
                          after.pictures.end(), std::back_inserter(common));
    kept += common.size();
    for (const auto& line : before.pictures) ++byType[line.substr(line.find('\t') + 1, 1)];
    if (kDifferences.count(f.name)) {
      differencesSeen.insert(f.name);
      EXPECT_NE(before.pictures, after.pictures) << "no longer differs: " << f.name;
      continue;
    }
    EXPECT_TRUE(after.opened) << "POI cannot open our copy of " << f.name;
    if (before.pictures == after.pictures) continue;
    std::string report;
    for (const auto& line : before.pictures)
      if (!std::binary_search(after.pictures.begin(), after.pictures.end(), line))
        report += "\n  original only: " + line;
    for (const auto& line : after.pictures)
      if (!std::binary_search(before.pictures.begin(), before.pictures.end(), line))
        report += "\n  copy only:     " + line;
    ADD_FAILURE() << f.name << ": POI lists other pictures in our copy:" << report;
  }
  for (const auto& [file, reason] : kDifferences)
    if (!differencesSeen.count(file)) ADD_FAILURE() << "stale difference: " << file;
  EXPECT_GT(withPictures, 0u);
  std::printf("POI: %zu files with pictures, %zu of their %zu pictures kept (by type:",
              withPictures, kept, pictures);
  for (const auto& [type, n] : byType) std::printf(" %s=%zu", type.c_str(), n);
  std::printf("); %zu pictures in groups not kept; %zu originals POI cannot open\n", grouped,
              unopened);
}

}  // namespace
}  // namespace kelda::test
