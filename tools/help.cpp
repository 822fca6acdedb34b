// `kelda help [COMMAND] [--man]` and `kelda completion bash|zsh`: the help, the man page and
// the shell completions, all made from the commands' option tables.
#include <cstdio>
#include <string>

#include "tools/command.h"
#include "tools/reference.h"

namespace kelda::tools {
namespace {

// Output is buffered, so an error such as a full disk may show only at the flush, while ferror
// keeps an error from an earlier write. Checking both makes 'kelda completion bash > /dev/full'
// end with kUnwritable.
int print(const std::string& text, const char* command) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    fail(kUnwritable, std::string(command) + ": standard output: cannot write");
  return kSuccess;
}

constexpr OptionSpec kHelpOptions[] = {
    {"man", 0, nullptr, "the man page kelda(1) as roff source (man -l - shows it)"}, kHelpOption};

// run() in main answers --help before it calls this, so only --man and the operand are handled
// here. Every check relies on args.usage() not returning.
int runHelp(const Arguments& args) {
  if (args.operands().size() > 1) args.usage("give at most one command");
  if (args.has("man")) {
    if (!args.operands().empty()) args.usage("--man describes every command; give none");
    return print(manPage(), "help");
  }
  if (args.operands().empty()) return print(overviewHelp(), "help");
  // Names must match exactly: 'kelda help inf' reaches the usage error below.
  for (const Command* c : commands())
    if (args.operands()[0] == c->name) return print(commandHelp(*c), "help");
  args.usage("'" + args.operands()[0] + "' is not a command");
}

constexpr OptionSpec kCompletionOptions[] = {kHelpOption};

int runCompletion(const Arguments& args) {
  if (args.operands().size() != 1) args.usage("give the shell: bash or zsh");
  // The result is empty for a shell other than bash or zsh, and it must be tested before it is
  // dereferenced.
  auto script = completionScript(args.operands()[0]);
  if (!script) args.usage("'" + args.operands()[0] + "' is not bash or zsh");
  return print(*script, "completion");
}

}  // namespace

// The newline in the synopsis separates two usage lines, which commandHelp() aligns under each
// other.
const Command kHelpCommand{
    "help",
    "the help of a command, or the man page",
    "kelda help [COMMAND]\nkelda help --man",
    "Shows the help of COMMAND (as 'kelda COMMAND --help' does), or the list "
    "of commands. With --man, prints the man page of every command.",
    kHelpOptions,
    runHelp};

const Command kCompletionCommand{
    "completion",
    "the bash or zsh completion script",
    "kelda completion bash|zsh",
    "Prints the script that completes kelda's commands, options and their values in the shell. "
    "Installed, it is share/bash-completion/completions/kelda and share/zsh/site-functions/_kelda; "
    "for one session: source <(kelda completion bash).",
    kCompletionOptions,
    runCompletion};

}  // namespace kelda::tools
