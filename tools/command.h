#pragma once
// What every subcommand shares: the exit codes, the failure that ends a command
// with one sentence, and the table of subcommands.
#include <span>
#include <string>

#include "tools/arguments.h"

namespace kelda::tools {

enum ExitCode : int {
  kSuccess = 0,
  kUsage = 1,       // the command line is wrong
  kUnreadable = 2,  // an input could not be read
  kUnwritable = 3,  // an output could not be written
};

// Ends a command: main prints "kelda: " and the message on standard error and
// exits with the code.
struct Failure {
  int code;
  std::string message;
};
[[noreturn]] inline void fail(int code, std::string message) {
  throw Failure{code, std::move(message)};
}

// A subcommand. Its `--help`, its part of the man page and its shell completion are all
// made from these fields (tools/reference.h).
struct Command {
  const char* name;
  const char* summary;      // one line for `kelda --help`
  const char* synopsis;     // the usage lines, without "usage: ", one per line
  const char* description;  // paragraphs (blank-line separated) shown before the options
  std::span<const OptionSpec> options;
  int (*run)(const Arguments&);
  const char* notes = "";  // paragraphs shown after the options
};

// Every subcommand, in the order `kelda --help` lists them.
std::span<const Command* const> commands();

// The subcommands themselves (one file each).
extern const Command kInfoCommand;
extern const Command kCatCommand;
extern const Command kConvertCommand;
extern const Command kXmlCommand;
extern const Command kDumpCommand;
extern const Command kDemoCommand;
extern const Command kSheetsCommand;
extern const Command kHelpCommand;
extern const Command kCompletionCommand;

}  // namespace kelda::tools
