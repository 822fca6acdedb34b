// The kelda command: `kelda COMMAND [OPTIONS] [FILES]`.
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>
#include <string>

#include "kelda/platform/codepage/codepage.h"
#include "tools/command.h"
#include "tools/interruption.h"
#include "tools/reference.h"

namespace {

using namespace kelda::tools;

int run(int argc, char** argv) {
  // A missing command is an error, so the help goes to stderr; asked for with --help it goes to
  // stdout with success.
  if (argc < 2) {
    std::fputs(overviewHelp().c_str(), stderr);
    return kUsage;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "-h") {
    std::fputs(overviewHelp().c_str(), stdout);
    return kSuccess;
  }
  for (const Command* entry : commands()) {
    const Command& command = *entry;
    if (name != command.name) continue;
    // argc is at least 2 here, so the count cannot go below zero; 'kelda info a.xls' passes one
    // argument.
    Arguments args(name, std::span<char* const>(argv + 2, size_t(argc - 2)), command.options);
    if (args.has("help")) {
      std::fputs(commandHelp(command).c_str(), stdout);
      return kSuccess;
    }
    // Set before the command runs, so the default is in place when it reads its files. A number
    // within the range can still be unsupported and is refused separately.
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
  // Installed first, so an interruption during any command removes its temporary files.
  handleInterruptions();
  try {
    return run(argc, argv);
  } catch (const Failure& f) {
    std::fflush(stdout);
    std::fprintf(stderr, "kelda: %s\n", f.message.c_str());
    return f.code;
  } catch (const std::exception& e) {
    // An exception that is not a Failure, such as std::bad_alloc, also ends with a message and
    // kUnreadable.
    std::fflush(stdout);
    std::fprintf(stderr, "kelda: %s\n", e.what());
    return kUnreadable;
  }
}
