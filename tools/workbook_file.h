#pragma once
// Reading a workbook file for a subcommand, with the cause of a failure as one
// sentence ("the workbook is encrypted; reading it is not supported").
#include <optional>
#include <string>

#include "kelda/control/control.h"
#include "kelda/platform/automation/ref.h"

namespace kelda::tools {

// Why a file could not be read.
struct ReadFailure {
  bool encrypted;      // encrypted, and it stayed closed (no password, a wrong one, a kind
                       // that cannot be decrypted)
  std::string reason;  // one sentence, without the path
};

// Reads `path` into `ctl` ("-": standard input); nullopt when it was read. The read's result (where
// the stream was found, what the read met, how the file is encrypted) is left in `result` when it
// is given. An encrypted file opens with the default password or `password`.
std::optional<ReadFailure> readWorkbook(CKeldaCtrl& ctl, const std::string& path,
                                        biff::ReadResult* result = nullptr,
                                        const biff::crypto::Password* password = nullptr);

// A new control holding the file; a file that cannot be read ends the command with
// exit code 2 and "FILE: reason".
Ref<CKeldaCtrl> openWorkbook(const std::string& path, biff::ReadResult* result = nullptr,
                             const biff::crypto::Password* password = nullptr);

// "BIFF2" ... "BIFF8" for a FileFormat value, "unknown" for others.
const char* biffName(int fileFormat);

}  // namespace kelda::tools
