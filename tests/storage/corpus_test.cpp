// Every compound file of the corpus read by our reader and by olefile: the workbook stream
// must come out byte for byte the same.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "kelda/platform/storage/compound_file.h"
#include "tests/storage/olefile_oracle.h"
#include "tests/support/paths.h"

namespace kelda::storage {
namespace {

// File name -> container column ("cfb-Workbook", "cfb-Book", "cfb-none", "plain").
std::map<std::string, std::string> manifestContainers() {
  std::map<std::string, std::string> containers;
  std::ifstream in(test::corpusDir() / "MANIFEST.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string file, source, original, container;
    std::getline(fields, file, '\t');
    std::getline(fields, source, '\t');
    std::getline(fields, original, '\t');
    std::getline(fields, container, '\t');
    containers[file] = container;
  }
  return containers;
}

TEST(CorpusTest, WorkbookStreamsMatchOlefile) {
  if (test::corpusDir().empty()) GTEST_SKIP() << "no corpus beside the checkout";
  if (!test::olefileAvailable()) GTEST_SKIP() << "python3-olefile is not installed";
  auto containers = manifestContainers();
  std::vector<std::filesystem::path> files;
  for (const auto& path : test::corpusFiles()) {
    if (containers[path.filename().string()].rfind("cfb", 0) == 0) files.push_back(path);
  }
  ASSERT_FALSE(files.empty());
  auto oracle = test::extractWithOlefile(files, test::scratchDir("storage_corpus"));
  int compared = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].filename().string());
    std::string why;
    auto file = CompoundFile::openFile(files[i].string(), &why);
    if (!oracle[i].opened) {
      // olefile gives up on these; ours only has to stay well-behaved.
      continue;
    }
    ASSERT_TRUE(file) << why;
    if (oracle[i].streamName.empty()) {
      EXPECT_FALSE(file->readStream(u"Workbook") || file->readStream(u"Book"));
      continue;
    }
    std::u16string name(oracle[i].streamName.begin(), oracle[i].streamName.end());
    auto stream = file->readStream(name);
    ASSERT_TRUE(stream);
    // A file cut inside its last sector: olefile stops at the end of the file, ours reads the
    // missing bytes as zeros.
    std::string theirs = oracle[i].stream;
    bool cutShort = false;
    for (const std::string& defect : file->defects())
      cutShort |= defect.rfind("the last sector is cut short", 0) == 0;
    if (cutShort && theirs.size() < stream->size()) theirs.resize(stream->size(), '\0');
    EXPECT_EQ(stream->size(), theirs.size());
    EXPECT_TRUE(*stream == theirs) << "stream bytes differ";
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace kelda::storage
