// The kelda command: `kelda COMMAND [OPTIONS] [FILES]`.
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>
#include <string>

#include "kelda/platform/codepage/codepage.h"
#include "tools/command.h"
#include "tools/interruption.h"

namespace kelda::tools {

std::span<const Command* const> commands() {
  static const Command* const kAll[] = {&kInfoCommand, &kCatCommand,  &kConvertCommand,
                                        &kXmlCommand,  &kDumpCommand, &kDemoCommand};
  return kAll;
}

}  // namespace kelda::tools

namespace {

using namespace kelda::tools;

void printOverview(std::FILE* out) {
  std::fputs(
      "usage: kelda COMMAND [OPTIONS] [FILES]\n"
      "\n"
      "Reads .xls workbooks (BIFF2-BIFF8), writes BIFF8 and exports XML Spreadsheet 2003.\n"
      "\n"
      "commands:\n",
      out);
  for (const Command* c : commands()) std::fprintf(out, "  %-9s%s\n", c->name, c->summary);
  std::fputs(
      "\n"
      "'kelda COMMAND --help' describes a command. Exit codes: 0 success, 1 a wrong\n"
      "command line, 2 an input could not be read, 3 an output could not be written,\n"
      "130 interrupted by SIGINT, 143 ended by SIGTERM (writes in flight leave the old\n"
      "file and no temporary one).\n",
      out);
}

int run(int argc, char** argv) {
  if (argc < 2) {
    printOverview(stderr);
    return kUsage;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    printOverview(stdout);
    return kSuccess;
  }
  for (const Command* entry : commands()) {
    const Command& command = *entry;
    if (name != command.name) continue;
    Arguments args(name, std::span<char* const>(argv + 2, size_t(argc - 2)), command.options);
    if (args.has("help")) {
      std::fputs(command.usage, stdout);
      return kSuccess;
    }
    if (args.has("codepage")) {
      int page = args.number("codepage", 1252, 1, 65535);
      if (!kelda::codepage::setDefaultCodePage(uint32_t(page)))
        fail(kUsage,
             name + ": --codepage " + args.value("codepage") + " is not a supported code page");
    }
    return command.run(args);
  }
  fail(kUsage, "'" + name + "' is not a command (see 'kelda --help')");
}

}  // namespace

int main(int argc, char** argv) {
  handleInterruptions();
  try {
    return run(argc, argv);
  } catch (const Failure& f) {
    std::fflush(stdout);
    std::fprintf(stderr, "kelda: %s\n", f.message.c_str());
    return f.code;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "kelda: %s\n", e.what());
    return kUnreadable;
  }
}
