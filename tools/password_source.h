#pragma once
// Where a subcommand finds the password of encrypted inputs: the first line of the file
// named by --password-file (its line end removed; UTF-8), else the environment variable
// KELDA_PASSWORD, else none (the default password is still tried). Never from the command
// line, where other users of the machine can read it. The text read is wiped once the
// password holds it; a password file that others may read draws a warning.
//
//   std::optional<biff::crypto::Password> pw = passwordFrom(args);
//   auto ctl = openWorkbook(path, pw ? &*pw : nullptr);
#include <optional>

#include "kelda/biff/crypto/password.h"
#include "tools/arguments.h"

namespace kelda::tools {

// The option every reading subcommand declares.
inline constexpr OptionSpec kPasswordFileOption = {
    "password-file", 0, "FILE",
    "the password of encrypted inputs: the first line of FILE (else the environment variable "
    "KELDA_PASSWORD; never an option)"};

// The password, or none; a password file that cannot be read ends the command (usage).
std::optional<biff::crypto::Password> passwordFrom(const Arguments& args);

}  // namespace kelda::tools
