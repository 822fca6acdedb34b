#pragma once
// Runs the built kelda command through the shell and collects what it printed.
#include <string>

namespace kelda::test {

struct ToolRun {
  int exitCode;
  std::string out;  // standard output
  std::string err;  // standard error
};

// `arguments` is shell text appended to the command's path.
ToolRun runTool(const std::string& arguments);

// A path quoted for the shell.
std::string shellQuoted(const std::string& text);

// Runs a shell command line; its exit code and standard output.
ToolRun runShell(const std::string& command);

// An XML export without its <Created> time, so that two exports made a second apart compare equal.
std::string withoutCreatedTime(std::string xml);

}  // namespace kelda::test
