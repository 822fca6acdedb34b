#pragma once
// What is made from the command table and the option tables: `kelda --help`, each
// command's `--help`, the man page kelda(1) and the bash and zsh completion scripts.
// All of them read the same tables the command line is parsed with.
#include <optional>
#include <string>
#include <string_view>

#include "tools/command.h"

namespace kelda::tools {

// `kelda --help`: the commands with their summaries and the exit codes.
std::string overviewHelp();
// `kelda NAME --help`: the usage lines, the description, the options and the notes.
std::string commandHelp(const Command& command);
// The man page, as roff source.
std::string manPage();
// The completion script for "bash" or "zsh"; nullopt for another shell.
std::optional<std::string> completionScript(std::string_view shell);

}  // namespace kelda::tools
