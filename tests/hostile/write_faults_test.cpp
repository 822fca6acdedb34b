// Writes that fail midway or cannot start: the control reports it (false, or an error naming
// the path), the file that was there keeps every byte, and no temporary file stays behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "kelda/control/control.h"
#include "kelda/model/cell_store.h"
#include "kelda/model/cell_types.h"
#include "kelda/platform/automation/error.h"
#include "tests/hostile/contained.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

// A workbook whose file takes about 60 KB.
Ref<CKeldaCtrl> bookWithNumbers() {
  auto ctl = make<CKeldaCtrl>();
  ctl->InitContent();
  ctl->Worksheets()->appendNew(u"Numbers");
  for (int32_t row = 0; row < 4000; ++row) {
    CellFields cell;
    cell.row = row;
    cell.type = xlCellTypeFloat;
    cell.value = automation::Variant::fromDouble(row + 0.25);
    ctl->Worksheets()->at(0)->cells().add(cell);
  }
  return ctl;
}

// Every path below `dir` with the content of each file (folders have none).
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    files[fs::relative(entry.path(), dir)] = entry.is_regular_file() ? readFile(entry) : "";
  }
  return files;
}

struct Case {
  const char* name;
  // Prepares the folder and returns the path to write to.
  std::function<fs::path(const fs::path& dir)> prepare;
  size_t fileSizeLimit;  // RLIMIT_FSIZE in the child, 0 for none
  HRESULT raised;        // the error Write raises, or S_OK when it returns false
};

// Runs the write in a child and says how it differed from the expected outcome.
std::string writeVerdict(const fs::path& target, const Case& c) {
  if (c.fileSizeLimit) {
    signal(SIGXFSZ, SIG_IGN);  // let write() report EFBIG instead of killing the process
    rlimit size{c.fileSizeLimit, c.fileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &size);
  }
  auto ctl = bookWithNumbers();
  try {
    bool written = ctl->Write(automation::Variant::fromString(target.u16string()));
    if (c.raised != S_OK) return written ? "wrote the file" : "returned false instead of raising";
    if (written) return "returned true";
    return ctl->writeFailure().find(target.string()) == std::string::npos
               ? "the reason does not name the path: " + ctl->writeFailure()
               : "";
  } catch (const Error& e) {
    if (c.raised == S_OK) return std::string("raised ") + e.what();
    if (e.code() != c.raised) return std::string("raised another error: ") + e.what();
    return std::string(e.what()).find(target.string()) == std::string::npos
               ? std::string("the message does not name the path: ") + e.what()
               : "";
  }
}

TEST(WriteFaultsTest, FailedWriteLeavesTheFolderAsItWas) {
  const std::string previous(30000, 'p');
  const Case cases[] = {
      {"disk full midway",
       [&](const fs::path& dir) {
         std::ofstream(dir / "book.xls", std::ios::binary) << previous;
         return dir / "book.xls";
       },
       40000, STG_E_MEDIUMFULL},
      {"folder missing", [](const fs::path& dir) { return dir / "missing" / "book.xls"; }, 0, S_OK},
      {"folder is a file",
       [&](const fs::path& dir) {
         std::ofstream(dir / "plain", std::ios::binary) << previous;
         return dir / "plain" / "book.xls";
       },
       0, S_OK},
      {"target is a folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "book.xls");
         std::ofstream(dir / "book.xls" / "inside") << "kept";
         return dir / "book.xls";
       },
       0, S_OK},
      {"target is read-only",
       [&](const fs::path& dir) {
         std::ofstream(dir / "book.xls", std::ios::binary) << previous;
         fs::permissions(dir / "book.xls", fs::perms(0444));
         return dir / "book.xls";
       },
       0, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = scratchDir("hostile_write_faults");
    fs::path target = c.prepare(dir);
    auto before = snapshot(dir);
    EXPECT_EQ(runContained([&] { return writeVerdict(target, c); }, size_t{1} << 30), "");
    // Byte for byte as before, and no temporary file.
    EXPECT_TRUE(snapshot(dir) == before);
  }
}

}  // namespace
}  // namespace kelda::test
