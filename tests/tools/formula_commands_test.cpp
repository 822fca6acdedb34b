// The commands on a workbook with formulas: cat --formulas shows them, info counts them,
// convert keeps them and says how many it could only write as values and why, xml carries them
// in R1C1 style.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/paths.h"
#include "tests/tools/run_tool.h"

namespace kelda::test {
namespace {

struct Case {
  std::string arguments;
  std::string expected;  // a part of standard output, or of standard error for convert
  bool present = true;   // false: `expected` must not be there
};

TEST(FormulaCommands, ShowCountAndKeepFormulas) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  const std::string file = shellQuoted((corpusDir() / "poi__SimpleWithFormula.xls").string());
  const std::string arrays = shellQuoted((corpusDir() / "poi__testArraysAndTables.xls").string());
  const std::string biff3 =
      shellQuoted((corpusDir() / "edr__Test_git_issue_466_biff3.xls").string());
  const std::string out = shellQuoted((scratchDir("formula_commands") / "out.xls").string());
  const Case cases[] = {
      {"cat --formulas --sheet 0 --format tsv " + file,
       "replaceme\nreplaceme\n=CONCATENATE(A1,A2)\n"},
      {"cat --sheet 0 --format tsv " + file, "replaceme\nreplaceme\nreplacemereplaceme\n"},
      {"info " + file, "formulas: 1 cells, 0 shared, 0 array, 0 data tables, 0 unreadable\n"},
      {"info " + arrays, "formulas: 70 cells, 0 shared, 5 array, 3 data tables, 0 unreadable\n"},
      {"info --json " + file, "\"formulas\": {\"cells\": 1, \"shared\": 0, \"array\": 0"},
      {"xml " + file, "ss:Formula=\"=CONCATENATE(R[-2]C,R[-1]C)\""},
      {"xml " + arrays, "ss:ArrayRange=\"RC:RC[4]\" ss:Formula=\"={1.5,2.7,3.3,4.9,6.2}\""},
      {"convert " + file + " -o " + out, "written as values", false},
      // A BIFF3 reference to another file, which is not read, goes out as its value.
      {"convert " + biff3 + " -o " + out,
       "edr__Test_git_issue_466_biff3.xls: written as values: 1 formula (1: BIFF3: the tokens "
       "cannot be read: token 0x1A is an external reference of a version before BIFF5"},
  };
  for (const Case& c : cases) {
    const ToolRun run = runTool(c.arguments);
    EXPECT_EQ(run.exitCode, 0) << c.arguments << run.err;
    const std::string& where = c.arguments.starts_with("convert") ? run.err : run.out;
    EXPECT_EQ(where.find(c.expected) != std::string::npos, c.present) << c.arguments << "\n"
                                                                      << where;
  }
}

}  // namespace
}  // namespace kelda::test
