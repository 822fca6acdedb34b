/*
 * Runs shell commands through popen and builds the Java comparisons on top of that. runPoi is
 * runPoiEach with a single run; runPoiEach compiles once into a scratch folder, then starts java
 * for each run with that folder on the class path.
 */
#include "tests/support/peer_programs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "tests/support/paths.h"

namespace kelda::test {

int runCommand(const std::string& command, std::string& out) {
  out.clear();
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  std::array<char, 65536> buf;
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  int status = pclose(p);
  // A command ended by a signal has no exit status and gives -1, as does a popen that fails.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveProgram(const std::string& program) {
  std::string out;
  return runCommand("command -v " + program + " >/dev/null 2>&1", out) == 0;
}

bool havePoi() {
  return std::filesystem::exists("/usr/share/java/poi.jar") && haveProgram("javac") &&
         haveProgram("java");
}

std::string runPoi(const std::vector<std::string>& sources, const std::string& mainClass,
                   const std::string& args) {
  return runPoiEach(sources, mainClass, {args}).front();
}

std::vector<std::string> runPoiEach(const std::vector<std::string>& sources,
                                    const std::string& mainClass,
                                    const std::vector<std::string>& runs) {
  const std::string cp = poiClassPath();
  // Named after the test program too: programs that ctest runs side by side compile the same
  // class each into a folder of its own.
  const std::filesystem::path dir =
      scratchDir(std::string(program_invocation_short_name) + "_poi_" + mainClass);
  std::string paths, out;
  for (const std::string& source : sources) paths += " " KELDA_SOURCE_DIR "/" + source;
  // The 2>&1 brings the compiler's messages into `out`, which the failure prints. EXPECT lets the
  // function go on, so the result still has one entry for each run.
  EXPECT_EQ(runCommand("javac -nowarn -cp " + cp + " -d " + dir.string() + paths + " 2>&1", out), 0)
      << out;
  std::vector<std::string> outputs;
  for (const std::string& args : runs) {
    // `args` follows the class name directly, hence the leading space it must carry.
    EXPECT_EQ(
        runCommand("java -cp " + cp + ":" + dir.string() + " " + mainClass + args + " 2>/dev/null",
                   out),
        0);
    outputs.push_back(out);
  }
  return outputs;
}

}  // namespace kelda::test
