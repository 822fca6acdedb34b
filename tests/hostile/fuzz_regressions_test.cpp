// Every input that once made a fuzz target fail (fuzz/regressions/<target>/), and the hostile
// files of the test tree, replayed the way the reading fuzz targets read them: each must end
// within the same bounds of memory and time the fuzzing gives an input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "fuzz/workbook_io.h"
#include "kelda/platform/storage/compound_writer.h"
#include "tests/hostile/contained.h"
#include "tests/support/hostile_files.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

struct Input {
  std::string name;
  std::string stream;  // a workbook stream, as both reading targets take it
  bool compound;       // read from a compound file holding it, or as the stream itself
};

std::vector<Input> regressions() {
  std::vector<Input> inputs;
  for (HostileFile& f : hostileFiles()) {
    inputs.push_back({std::string("plain: ") + f.name, f.stream, false});
    inputs.push_back({std::string("compound: ") + f.name, f.stream, true});
  }
  const fs::path kept = fs::path(KELDA_SOURCE_DIR) / "fuzz" / "regressions";
  for (bool compound : {false, true}) {
    std::error_code ec;
    const char* target = compound ? "read_compound_fuzzer" : "read_plain_fuzzer";
    for (const auto& entry : fs::directory_iterator(kept / target, ec))
      inputs.push_back({std::string(target) + "/" + entry.path().filename().string(),
                        readFile(entry.path()), compound});
  }
  return inputs;
}

TEST(FuzzRegressionsTest, EveryKeptInputEndsWithinTheFuzzingBounds) {
  const fs::path dir = scratchDir("hostile_fuzz_regressions");
  const std::string path = (dir / "book.xls").string();
  for (const Input& input : regressions()) {
    SCOPED_TRACE(input.name);
    if (input.compound)
      std::ofstream(path, std::ios::binary)
          << storage::buildCompoundFile(u"Workbook", input.stream);
    EXPECT_EQ(runContained(
                  [&]() -> std::string {
                    auto ctl = make<CKeldaCtrl>();
                    if (input.compound) {
                      biff::ReadResult r = ctl->read(std::u16string(path.begin(), path.end()));
                      if (!r && r.message.empty()) return "a failed read that says nothing";
                    } else {
                      fuzz::readStream(*ctl, fuzz::bytesOf(input.stream));
                    }
                    (void)ctl->writeXml();
                    return "";
                  },
                  // As the fuzzing allows an input (fuzz/run.sh): 1 GiB, 10 seconds.
                  size_t(1) << 30, 10),
              "");
  }
}

}  // namespace
}  // namespace kelda::test
