/*
 * Hands a script and its input to Python through files and a shell command, returning the exit
 * status and the printed text.
 */
#include "tests/xmldom/python_runner.h"

#include <filesystem>
#include <fstream>

#include "tests/support/paths.h"
#include "tests/support/peer_programs.h"

namespace kelda::test {

std::optional<PythonResult> runPython(const std::string& name, const std::string& script,
                                      const std::string& input) {
  const char* python = "/usr/bin/python3";
  if (!std::filesystem::exists(python)) return std::nullopt;
  auto dir = scratchDir(name);
  // Each temporary stream closes at the end of its statement, so both files are complete before
  // the command starts.
  std::ofstream(dir / "check.py", std::ios::binary) << script;
  std::ofstream(dir / "input", std::ios::binary) << input;
  std::string command = std::string(python) + " '" + (dir / "check.py").string() + "' '" +
                        (dir / "input").string() + "' 2>&1";
  PythonResult result;
  result.status = runCommand(command, result.output);
  return result;
}

}  // namespace kelda::test
