#include "tests/xmldom/python_runner.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/paths.h"

namespace kelda::test {

std::optional<PythonResult> runPython(const std::string& name, const std::string& script,
                                      const std::string& input) {
  const char* python = "/usr/bin/python3";
  if (!std::filesystem::exists(python)) return std::nullopt;
  auto dir = scratchDir(name);
  std::ofstream(dir / "check.py", std::ios::binary) << script;
  std::ofstream(dir / "input", std::ios::binary) << input;
  std::string command = std::string(python) + " '" + (dir / "check.py").string() + "' '" +
                        (dir / "input").string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return PythonResult{-1, "popen failed"};
  PythonResult result;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) result.output.append(buf, n);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace kelda::test
