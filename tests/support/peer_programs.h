#pragma once
// Running the peer programs the tests compare with: a shell command with its output,
// whether a program is installed, and a POI program compiled from the source tree and
// run in one JVM.
#include <string>
#include <vector>

namespace kelda::test {

// Runs a shell command; its exit status, with its standard output in `out`.
int runCommand(const std::string& command, std::string& out);
// Whether a program is on the path.
bool haveProgram(const std::string& program);
// Whether Apache POI and a JDK are installed.
bool havePoi();
// Compiles Java sources (paths below the source tree) against POI into a scratch folder and
// runs `mainClass` with `args` (each with a space before it) in one JVM; its standard output.
// A source that does not compile or a run that fails fails the calling test.
std::string runPoi(const std::vector<std::string>& sources, const std::string& mainClass,
                   const std::string& args);
// The same with one compilation for several runs, each in its own JVM with its own `args`;
// their standard outputs in the order of `runs`.
std::vector<std::string> runPoiEach(const std::vector<std::string>& sources,
                                    const std::string& mainClass,
                                    const std::vector<std::string>& runs);

}  // namespace kelda::test
