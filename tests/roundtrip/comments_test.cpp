// Comments through a read and a write: Apache POI lists in our copy of every corpus file the
// comments our reader read from the original (BIFF2-BIFF7 notes too), and, where POI opens
// the original, the same comments it lists there (sheet, cell, author, shown flag, text).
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
  std::vector<std::string> comments;  // "comment" lines without their tag, sorted
};

// PoiComments' output by path.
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
    } else if (tag == "error" || tag == "sheet-error") {
      current->opened = false;
    } else if (tag == "comment") {
      current->comments.push_back(line.substr(8));
    }
  }
  for (auto& [path, listing] : out) std::sort(listing.comments.begin(), listing.comments.end());
  return out;
}

std::string difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::string report;
  for (const auto& line : a)
    if (!std::binary_search(b.begin(), b.end(), line)) report += "\n  original only: " + line;
  for (const auto& line : b)
    if (!std::binary_search(a.begin(), a.end(), line)) report += "\n  copy only:     " + line;
  return report;
}

// Files whose comments POI lists otherwise in the original than in our copy, and why.
const std::map<std::string, std::string> kDifferences = {
    {"poi__34775.xls",
     "POI lists none of the original's 10 comments, on two sheets whose drawings also hold "
     "embedded charts (the chart shapes' records lie in the chart substreams); our copy, "
     "without the charts, it lists all 10"},
};

TEST(RoundTripComments, PoiListsTheCommentsOfTheOriginalInOurCopy) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  if (!havePoi()) GTEST_SKIP() << "POI or a JDK absent";
  // One JVM for the originals and the copies.
  const std::string out =
      runPoi({"tests/roundtrip/PoiComments.java"}, "PoiComments", originalsAndCopies());
  ASSERT_FALSE(HasFailure());
  auto listings = parseListing(out);

  size_t withComments = 0, comments = 0, poiOriginals = 0, unopened = 0;
  std::set<std::string> differencesSeen;
  for (const auto& f : writtenCorpus()) {
    const Listing& before = listings[f.original.string()];
    const Listing& after = listings[f.written.string()];
    std::vector<std::string> ours = f.comments;
    std::sort(ours.begin(), ours.end());
    if (ours.empty() && before.comments.empty()) continue;
    ++withComments;
    comments += ours.size();
    EXPECT_TRUE(after.opened) << "POI cannot read the comments of our copy of " << f.name;
    if (ours != after.comments)
      ADD_FAILURE() << f.name << ": POI lists other comments in our copy than we read"
                    << difference(ours, after.comments);
    if (kDifferences.count(f.name)) {
      differencesSeen.insert(f.name);
      EXPECT_NE(before.comments, after.comments) << "no longer differs: " << f.name;
      continue;
    }
    if (!before.opened) {
      ++unopened;
      continue;
    }
    ++poiOriginals;
    if (before.comments != after.comments)
      ADD_FAILURE() << f.name << ": POI lists other comments in our copy"
                    << difference(before.comments, after.comments);
  }
  for (const auto& [file, reason] : kDifferences)
    if (!differencesSeen.count(file)) ADD_FAILURE() << "stale difference: " << file;
  EXPECT_GT(withComments, 0u);
  std::printf(
      "POI: %zu files with comments (%zu comments), %zu of them compared with POI's reading of "
      "the original; %zu originals POI cannot read\n",
      withComments, comments, poiOriginals, unopened);
}

}  // namespace
}  // namespace kelda::test
