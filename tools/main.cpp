// The kelda command-line tool.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/demo.h"

namespace {

int usage() {
  std::fputs(
      "usage: kelda COMMAND [ARGS]\n"
      "commands:\n"
      "  demo [DIR]   build a showcase workbook through the automation interface\n",
      stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string command = argv[1];
  if (command == "demo") return kelda::tools::runDemo(argc > 2 ? argv[2] : "out/demo");
  if (command == "--help" || command == "-h") {
    usage();
    return 0;
  }
  std::fprintf(stderr, "kelda: unknown command '%s'\n", command.c_str());
  return usage();
}
