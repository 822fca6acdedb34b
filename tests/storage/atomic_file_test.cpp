// Atomic replacement: a failed write leaves the old file and no temporary behind.
#include "kelda/platform/storage/atomic_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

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
