// Inputs that are not regular files (a device, a pipe): judged by their first bytes before
// the rest is read, read once (a pipe gives its bytes only once) and never more than the
// read budget allows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "kelda/biff/read_budget.h"
#include "kelda/control/control.h"
#include "kelda/platform/storage/compound_writer.h"
#include "tests/hostile/contained.h"
#include "tests/support/paths.h"
#include "tests/support/record_builder.h"

namespace kelda::test {
namespace {

std::string plainWorkbook() {
  RecordBuilder r;
  r.bof8(0x0005);
  r.begin(0x0085).u32(0).u8(0).u8(0).string8(u"Sheet1", true).end();
  r.eof();
  r.bof8(0x0010);
  r.begin(0x0203).u16(9).u16(0).u16(15).f64(1.5).end();
  r.eof();
  return r.str();
}

// Feeds `head`, then `zeros` zero bytes, into a FIFO from a child until the reader closes it.
pid_t feed(const std::string& fifo, const std::string& head, size_t zeros) {
  pid_t child = fork();
  if (child == 0) {
    signal(SIGPIPE, SIG_DFL);
    int fd = open(fifo.c_str(), O_WRONLY);
    (void)!write(fd, head.data(), head.size());
    std::string block(65536, '\0');
    for (size_t left = zeros; left > 0;) {
      size_t n = std::min(left, block.size());
      if (write(fd, block.data(), n) <= 0) break;
      left -= n;
    }
    _exit(0);
  }
  return child;
}

struct StreamCase {
  const char* name;
  std::string head;  // what the pipe gives first
  size_t zeros;      // then this many zero bytes
  uint64_t budget;   // the read budget's stream bytes
  bool read;         // whether the workbook is read
  const char* reason;
};

TEST(StreamInputTest, DevicesAndPipesAreCheckedFirstAndBounded) {
  const StreamCase cases[] = {
      {"plain workbook", plainWorkbook(), 0, biff::ReadBudget{}.streamBytes, true, ""},
      {"compound workbook", storage::buildCompoundFile(u"Workbook", plainWorkbook()), 0,
       biff::ReadBudget{}.streamBytes, true, ""},
      {"zeros", "", size_t(1) << 30, biff::ReadBudget{}.streamBytes, false, "not a workbook"},
      {"a BOF and then more than the budget", plainWorkbook().substr(0, 20), size_t(64) << 20,
       size_t(1) << 20, false, "read budget"},
  };
  auto dir = scratchDir("hostile_stream_input");
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string fifo = (dir / "pipe").string();
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    pid_t feeder = feed(fifo, c.head, c.zeros);
    EXPECT_EQ(runContained(
                  [&]() -> std::string {
                    biff::setReadBudget({c.budget, biff::ReadBudget{}.modelBytes});
                    auto ctl = make<CKeldaCtrl>();
                    biff::ReadResult r = ctl->read(std::u16string(fifo.begin(), fifo.end()));
                    if (bool(r) != c.read)
                      return "read " + std::to_string(bool(r)) + ": " + r.message;
                    if (c.read && !ctl->workbook().worksheets.at(0)->cells().store().contains(9, 0))
                      return "the cell was not read";
                    if (!c.read && r.message.find(c.reason) == std::string::npos)
                      return "the reason is " + r.message;
                    return "";
                  },
                  size_t(32) << 20),
              "");
    kill(feeder, SIGKILL);
    waitpid(feeder, nullptr, 0);
  }
  // A device: the first bytes tell that it is no workbook, before any more is read.
  EXPECT_EQ(runContained(
                [] {
                  auto ctl = make<CKeldaCtrl>();
                  biff::ReadResult r = ctl->read(u"/dev/zero");
                  return r || r.message.find("not a workbook") == std::string::npos
                             ? "read /dev/zero: " + r.message
                             : std::string();
                },
                size_t(32) << 20),
            "");
}

}  // namespace
}  // namespace kelda::test
