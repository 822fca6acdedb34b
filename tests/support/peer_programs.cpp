#include "tests/support/peer_programs.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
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
  const std::string cp = poiClassPath();
  const std::filesystem::path dir = scratchDir("roundtrip_poi_" + mainClass);
  std::string paths, out;
  for (const std::string& source : sources) paths += " " KELDA_SOURCE_DIR "/" + source;
  EXPECT_EQ(runCommand("javac -nowarn -cp " + cp + " -d " + dir.string() + paths + " 2>&1", out), 0)
      << out;
  EXPECT_EQ(
      runCommand("java -cp " + cp + ":" + dir.string() + " " + mainClass + args + " 2>/dev/null",
                 out),
      0);
  return out;
}

}  // namespace kelda::test
