// The help, the man page and the shell completions are made from the option tables the
// command parses with: each of them names every option of every command, and the scripts
// complete what the tables hold.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/paths.h"
#include "tests/tools/run_tool.h"
#include "tools/command.h"

namespace kelda::test {
namespace {

using tools::Command;
using tools::commands;
using tools::OptionSpec;

// This is a plain substring test. The checks below put the layout around a name into `part`, such
// as its indentation or line end, where a bare name could match elsewhere.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Whether `word` stands in `text` as a whole option name (not as the start of a longer one).
bool hasWord(const std::string& text, const std::string& word) {
  // Only lowercase letters and hyphens extend a name, so spaces, brackets, quotes and line ends
  // all bound it. "-o" is not found inside "--out-dir", because a hyphen stands before it.
  auto partOfName = [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; };
  // The search goes on one character after a rejected match. In "--formatted --format" the first
  // hit for "--format" runs on into "ted", and the second one counts.
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
    if ((at == 0 || !partOfName(text[at - 1])) &&
        (at + word.size() == text.size() || !partOfName(text[at + word.size()])))
      return true;
  return false;
}

// The loops run over the same tables the command parses with, so an option added there is checked
// here without a change to this test.
TEST(Reference, EveryOptionOfEveryCommandIsNamed) {
  ToolRun man = runTool("help --man");
  ToolRun bash = runTool("completion bash");
  ToolRun zsh = runTool("completion zsh");
  ToolRun overview = runTool("--help");
  // The pointers spare copying the four results. A failed run ends the test here, before its empty
  // text could fail the checks for each option.
  for (const ToolRun* run : {&man, &bash, &zsh, &overview}) ASSERT_EQ(run->exitCode, 0) << run->err;
  for (const Command* c : commands()) {
    SCOPED_TRACE(c->name);
    ToolRun help = runTool(std::string(c->name) + " --help");
    ASSERT_EQ(help.exitCode, 0) << help.err;
    EXPECT_TRUE(contains(overview.out, std::string("  ") + c->name + " ")) << overview.out;
    EXPECT_TRUE(contains(man.out, ".SS " + std::string(c->name) + "\n"));
    // In both scripts a command has its own case arm, so the closing parenthesis and line end tell
    // the arm from other mentions of the name.
    EXPECT_TRUE(contains(bash.out, "    " + std::string(c->name) + ")\n"));
    EXPECT_TRUE(contains(zsh.out, "    " + std::string(c->name) + ")\n"));
    for (const OptionSpec& o : c->options) {
      SCOPED_TRACE(o.name);
      std::string name = std::string("--") + o.name;
      // The man page writes a hyphen as "\-", so "out-dir" is looked for as "\fB\-\-out\-dir\fR".
      std::string roffEscaped;
      for (char ch : std::string(o.name))
        roffEscaped += ch == '-' ? std::string("\\-") : std::string(1, ch);
      // An option with an alias is listed as "  -o, --output", one without as "  --out-dir".
      EXPECT_TRUE(
          contains(help.out, "  " + (o.alias ? std::string("-") + o.alias + ", " : "") + name))
          << help.out;
      EXPECT_TRUE(contains(man.out, "\\fB\\-\\-" + roffEscaped + "\\fR"));
      EXPECT_TRUE(hasWord(bash.out, name));
      EXPECT_TRUE(hasWord(zsh.out, name));
      if (o.alias) {
        EXPECT_TRUE(hasWord(bash.out, std::string("-") + o.alias));
        EXPECT_TRUE(contains(zsh.out, std::string("{-") + o.alias));
      }
      // The choices are looked for as one string, so the script has to hold them with the table's
      // own order and separators.
      if (o.choices) {
        EXPECT_TRUE(contains(bash.out, o.choices)) << o.choices;
      }
    }
  }
}

TEST(Reference, ManPageAndScriptsAreWellFormed) {
  auto dir = scratchDir("reference_scripts");
  std::string man = shellQuoted((dir / "kelda.1").string());
  std::string bash = shellQuoted((dir / "kelda.bash").string());
  // The redirection is part of the shell text, so the page goes to the file and `out` stays empty.
  ASSERT_EQ(runTool("help --man >" + man).exitCode, 0);
  ASSERT_EQ(runTool("completion bash >" + bash).exitCode, 0);
  // groff is optional, and without it only this check is left out. With -ww it reports its
  // warnings on standard error while -z drops the formatted page, so the empty `err` is what
  // proves the page clean of warnings.
  if (std::system("groff --version >/dev/null 2>&1") == 0) {
    ToolRun groff = runShell("groff -man -Tutf8 -ww -z " + man);
    EXPECT_EQ(groff.exitCode, 0);
    EXPECT_EQ(groff.err, "");
  }
  // With -n the shell parses the script without running it.
  EXPECT_EQ(runShell("bash -n " + bash).exitCode, 0);
  if (std::system("zsh --version >/dev/null 2>&1") == 0) {
    std::string zsh = shellQuoted((dir / "_kelda").string());
    ASSERT_EQ(runTool("completion zsh >" + zsh).exitCode, 0);
    EXPECT_EQ(runShell("zsh -n " + zsh).exitCode, 0);
  }
  // What bash offers after the words typed (the last one being completed).
  struct Case {
    // This is pasted into a bash array, so a trailing "" becomes an empty last word, as when the
    // user has typed a space and nothing more.
    std::string words;
    std::string offered;  // the replies, space-separated
  } cases[] = {
      {"kelda she", "sheets"},
      {"kelda cat --fo", "--format --formatted --formulas"},
      {"kelda cat x.xls --format j", "json jsonl"},
      {"kelda cat x.xls --quote \"\"", "minimal all none"},
      {"kelda convert -",
       "--output -o --out-dir --to --jobs -j --codepage --password-file --help -h"},
      {"kelda completion --h", "--help"},
  };
  for (const Case& c : cases) {
    // The script sets what bash would set before calling a completion function. For "kelda cat
    // --fo" there are three words, so COMP_CWORD is 2, the word being completed. The replies are
    // joined by spaces, which makes their order part of the comparison.
    ToolRun run =
        runShell("bash -c " + shellQuoted("source " + bash + "; COMP_WORDS=(" + c.words +
                                          "); COMP_CWORD=$((${#COMP_WORDS[@]}-1)); _kelda; "
                                          "echo \"${COMPREPLY[*]}\""));
    EXPECT_EQ(run.out, c.offered + "\n") << c.words << run.err;
  }
}

// The installed man page and completion scripts are the ones the command makes.
TEST(Reference, InstalledWhereManAndTheShellsLook) {
  if (std::system("cmake --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no cmake";
  // A scratch prefix keeps the install out of the system's directories.
  auto prefix = scratchDir("reference_install");
  ToolRun install = runShell("cmake --install " + shellQuoted(KELDA_BINARY_DIR) + " --prefix " +
                             shellQuoted(prefix.string()) + " >/dev/null");
  ASSERT_EQ(install.exitCode, 0) << install.err;
  struct Case {
    const char* file;
    const char* arguments;
  } cases[] = {
      {"share/man/man1/kelda.1", "help --man"},
      {"share/bash-completion/completions/kelda", "completion bash"},
      {"share/zsh/site-functions/_kelda", "completion zsh"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readFile(prefix / c.file), runTool(c.arguments).out) << c.file;
}

TEST(Reference, HelpCommand) {
  struct Case {
    std::string arguments;
    int exitCode;
    std::string outStart;
  } cases[] = {
      {"help", 0, "usage: kelda COMMAND"},
      {"help cat", 0, "usage: kelda cat FILE"},
      {"help --man", 0, ".TH KELDA 1"},
      {"help nope", 1, ""},
      {"help --man cat", 1, ""},
      {"completion fish", 1, ""},
      {"completion", 1, ""},
  };
  for (const Case& c : cases) {
    ToolRun run = runTool(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    // rfind from position 0 can match only at the start, which makes this a prefix test. An empty
    // `outStart` matches whatever was printed, so those cases check the exit code alone.
    EXPECT_EQ(run.out.rfind(c.outStart, 0), 0u) << c.arguments << "\n" << run.out;
  }
  EXPECT_EQ(runTool("help cat").out, runTool("cat --help").out);
}

}  // namespace
}  // namespace kelda::test
