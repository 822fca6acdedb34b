// Files that hold no workbook: `kelda info` names each for what it is, in one sentence.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/not_workbooks.h"
#include "tests/support/paths.h"
#include "tests/tools/run_tool.h"

namespace kelda::test {
namespace {

TEST(NotWorkbook, InfoNamesWhatTheFileIs) {
  const auto dir = scratchDir("tool_not_workbook");
  for (const NotWorkbook& file : notWorkbooks()) {
    SCOPED_TRACE(file.name);
    const auto path = dir / file.name;
    std::ofstream(path, std::ios::binary) << file.bytes;
    ToolRun run = runTool("info " + shellQuoted(path.string()));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.rfind("kelda: " + path.string() + ": " + file.sentence, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

}  // namespace
}  // namespace kelda::test
