/*
 * Runs command lines for the tests and returns the exit code with both output streams apart.
 * runTool puts the quoted tool path before its arguments and calls runShell, which sends standard
 * error to a scratch file and reads it back.
 */
#include "tests/tools/run_tool.h"

#include <filesystem>

#include "tests/support/paths.h"
#include "tests/support/peer_programs.h"

namespace kelda::test {

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  // A single quote cannot stand inside single quotes, so it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

ToolRun runShell(const std::string& command) {
  std::filesystem::path errFile = scratchDir("tool_stderr") / "stderr.txt";
  std::string line = command + " 2>" + shellQuoted(errFile.string());
  ToolRun run{-1, {}, {}};
  run.exitCode = runCommand(line, run.out);
  run.err = readFile(errFile);
  return run;
}

std::string withoutCreatedTime(std::string xml) {
  const size_t at = xml.find("<Created>"), end = xml.find("</Created>");
  // The closing tag stays; only the opening tag and the time go.
  if (at != std::string::npos && end != std::string::npos) xml.erase(at, end - at);
  return xml;
}

ToolRun runTool(const std::string& arguments) {
  return runShell(shellQuoted(KELDA_TOOL) + " " + arguments);
}

}  // namespace kelda::test
