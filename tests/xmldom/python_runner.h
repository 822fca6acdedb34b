#pragma once
// Runs a Python script over a text file, for checks by an independent reader.
#include <optional>
#include <string>

namespace kelda::test {

struct PythonResult {
  int status = 0;      // the script's exit status
  std::string output;  // its standard output and error
};

// Writes script and input into a scratch folder named `name` and runs
// /usr/bin/python3 script input. Empty when python3 is absent.
std::optional<PythonResult> runPython(const std::string& name, const std::string& script,
                                      const std::string& input);

}  // namespace kelda::test
