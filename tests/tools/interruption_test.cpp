// The command stopped in the middle of a write: by SIGINT or SIGTERM it removes its
// temporaries and exits with 128 + the signal, killed outright its workers follow it, and
// under a file size limit the write fails as a write (exit 3). Every time the old file
// stays as it was and no temporary file is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelda/control/control.h"
#include "kelda/layout/row_format.h"
#include "kelda/model/cell_store.h"
#include "kelda/model/cell_types.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

// A workbook large enough that writing it takes many system calls, as a file and as XML
// (which has the rows of row formats only).
fs::path writeLargeBook(const fs::path& dir) {
  auto ctl = make<CKeldaCtrl>();
  ctl->InitContent();
  CWorksheet& sheet = ctl->workbook().worksheets.appendNew(u"Numbers");
  for (int32_t row = 0; row < 65536; ++row) {
    Ref<CRowFormat> format = make<CRowFormat>();
    format->SetRow(row);
    format->SetHeight(12.75);
    sheet.rowFormats().append(std::move(format));
    for (int32_t col = 0; col < 24; ++col) {
      CellFields cell;
      cell.row = row;
      cell.col = col;
      cell.type = xlCellTypeFloat;
      cell.formatIndex = 15;
      cell.value = automation::Variant::fromDouble(row * 0.5 + col);
      sheet.cells().add(cell);
    }
  }
  fs::path path = dir / "large.xls";
  EXPECT_TRUE(ctl->write(fromUtf8(path.string())));
  return path;
}

size_t temporariesIn(const fs::path& dir) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    count += entry.path().filename().string().starts_with(".kelda-");
  return count;
}

pid_t startTool(const std::vector<std::string>& arguments, rlim_t fileSizeLimit) {
  pid_t pid = fork();
  if (pid == 0) {
    if (fileSizeLimit) {
      rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv{const_cast<char*>(KELDA_TOOL)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execv(KELDA_TOOL, argv.data());
    _exit(127);
  }
  return pid;
}

// Polls `done` up to `tries` times, a millisecond apart.
template <class Done>
bool waitFor(Done done, int tries) {
  for (int i = 0; i < tries; ++i) {
    if (done()) return true;
    usleep(1000);
  }
  return done();
}

TEST(InterruptionTest, OldFileStaysAndNoTemporaryIsLeft) {
  fs::path dir = scratchDir("tool_interruption");
  fs::path input = writeLargeBook(dir);
  struct Case {
    const char* command;
    const char* output;
    int signal;    // sent once a temporary file exists; 0 for none
    rlim_t limit;  // RLIMIT_FSIZE, 0 for none
    int exitCode;  // -1: killed by the signal
  } cases[] = {
      {"convert", "book.xls", SIGINT, 0, 128 + SIGINT},
      {"convert", "book.xls", SIGTERM, 0, 128 + SIGTERM},
      {"convert", "book.xls", SIGKILL, 0, -1},
      {"xml", "book.xml", SIGINT, 0, 128 + SIGINT},
      {"xml", "book.xml", SIGTERM, 0, 128 + SIGTERM},
      {"convert", "book.xls", 0, 1 << 20, 3},
      {"xml", "book.xml", 0, 1 << 20, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.signal) + " " +
                 std::to_string(c.limit));
    // A folder of its own per case, so that what one case left does not fail the next.
    fs::path out = dir / ("out" + std::to_string(&c - cases));
    fs::create_directory(out);
    fs::path target = out / c.output;
    std::ofstream(target) << "old";
    pid_t pid = startTool({c.command, input.string(), "-o", target.string()}, c.limit);
    ASSERT_GT(pid, 0);
    if (c.signal) {
      // The reading takes a while; the write starts when its temporary file appears.
      bool writing = waitFor([&] { return temporariesIn(out) > 0; }, 60000);
      EXPECT_TRUE(writing) << "the command never started writing";
      kill(pid, c.signal);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (c.exitCode < 0) {
      EXPECT_TRUE(WIFSIGNALED(status));
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    }
    // A worker left behind by a killed parent ends on its own signal; give it time to go.
    EXPECT_TRUE(waitFor([&] { return temporariesIn(out) == 0; }, 10000));
    EXPECT_EQ(readFile(target), "old");
    // Nothing replaces the file later either.
    usleep(200000);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(temporariesIn(out), 0u);
  }
}

}  // namespace
}  // namespace kelda::test
