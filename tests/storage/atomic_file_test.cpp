// Atomic replacement: a failed write leaves the old file and no temporary behind.
#include "kelda/platform/storage/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "kelda/platform/automation/error.h"
#include "kelda/platform/storage/compound_file.h"
#include "kelda/platform/storage/compound_writer.h"
#include "tests/support/paths.h"

namespace kelda::storage {
namespace {

size_t entriesIn(const std::filesystem::path& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(AtomicFileTest, ReplacesTheTargetAndLeavesNothingElse) {
  auto dir = test::scratchDir("storage_atomic_replace");
  auto target = (dir / "book.xls").string();
  std::ofstream(target) << "old";
  std::filesystem::permissions(target, std::filesystem::perms(0640));
  writeCompoundFile(target, u"Workbook", "new content");
  auto file = CompoundFile::openFile(target);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->readStream(u"Workbook"), "new content");
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(entriesIn(dir), 1u);
}

TEST(AtomicFileTest, MissingFolderThrowsAndCreatesNothing) {
  auto dir = test::scratchDir("storage_atomic_missing");
  auto target = (dir / "no such folder" / "book.xls").string();
  try {
    writeCompoundFile(target, u"Workbook", "data");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.code(), STG_E_FILENOTFOUND);
    EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos);
  }
  EXPECT_EQ(entriesIn(dir), 0u);
}

TEST(AtomicFileTest, UncommittedFileIsDiscarded) {
  auto dir = test::scratchDir("storage_atomic_discard");
  {
    AtomicFile file((dir / "book.xls").string());
    file.write("partial");
    EXPECT_TRUE(std::filesystem::exists(file.temporaryPath()));
  }
  EXPECT_EQ(entriesIn(dir), 0u);
}

// Pieces go out one after the other from where they lie: empty ones, more than one
// gathered write takes, and pieces of megabytes.
TEST(AtomicFileTest, WritesPiecesInOrder) {
  auto dir = test::scratchDir("storage_atomic_pieces");
  std::vector<std::string> texts = {"", "head", "", std::string(3 << 20, 'm')};
  for (int i = 0; i < 40; ++i) texts.push_back(std::string(size_t(i % 3), char('a' + i % 26)));
  texts.push_back(std::string(5 << 20, 'z'));
  std::vector<std::string_view> pieces(texts.begin(), texts.end());
  std::string expected;
  for (const std::string& t : texts) expected += t;
  auto target = (dir / "book.xls").string();
  AtomicFile file(target);
  file.write(pieces);
  file.write("tail");
  file.commit();
  EXPECT_TRUE(test::readFile(target) == expected + "tail");
}

// A full disk, simulated with a file size limit in a child process: the write fails with
// STG_E_MEDIUMFULL, the old target keeps its content and the temporary file is gone.
TEST(AtomicFileTest, FullDiskLeavesTheOldTarget) {
  auto dir = test::scratchDir("storage_atomic_full");
  auto target = (dir / "book.xls").string();
  std::ofstream(target) << "old";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // let write() report EFBIG instead of killing the process
    rlimit size{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &size);
    try {
      writeCompoundFile(target, u"Workbook", std::string(1000000, 'x'));
    } catch (const Error& e) {
      _exit(e.code() == STG_E_MEDIUMFULL && std::string(e.what()).find(target) != std::string::npos
                ? 0
                : 2);
    }
    _exit(1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error, 2: wrong code or message";
  EXPECT_EQ(test::readFile(target), "old");
  EXPECT_EQ(entriesIn(dir), 1u);
}

}  // namespace
}  // namespace kelda::storage
