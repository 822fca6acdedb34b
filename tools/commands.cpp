/*
 * Keeps the table of subcommands in a static array, so the span handed out stays valid after the
 * call returns.
 */
#include "tools/command.h"

namespace kelda::tools {

std::span<const Command* const> commands() {
  static const Command* const kAll[] = {&kInfoCommand,    &kSheetsCommand, &kCatCommand,
                                        &kConvertCommand, &kXmlCommand,    &kDumpCommand,
                                        &kDemoCommand,    &kHelpCommand,   &kCompletionCommand};
  return kAll;
}

}  // namespace kelda::tools
