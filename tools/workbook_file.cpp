#include "tools/workbook_file.h"

#include <filesystem>
#include <system_error>

#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"
#include "tools/command.h"

namespace kelda::tools {

namespace {

std::optional<std::string> failureReason(const biff::ReadResult& result) {
  switch (result.outcome) {
    case biff::ReadOutcome::Read:
      return std::nullopt;
    case biff::ReadOutcome::NoSuchFile:
      return "the file cannot be read";
    case biff::ReadOutcome::NotWorkbook:
      return "not a workbook: neither a compound document with a Workbook or Book stream nor a "
             "BIFF file";
    case biff::ReadOutcome::UnrecognisedBof:
      return result.message.empty() ? "the first record is not the BOF of a known BIFF version"
                                    : result.message;
    case biff::ReadOutcome::Encrypted:
      return "the workbook is encrypted; reading it is not supported";
    case biff::ReadOutcome::Failed:
      return "reading stopped: " + result.message;
  }
  return "reading failed";
}

}  // namespace

std::optional<ReadFailure> readWorkbook(CKeldaCtrl& ctl, const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec))
    return ReadFailure{false, "it is a directory, not a workbook file"};
  if (!std::filesystem::exists(path, ec)) return ReadFailure{false, "no such file"};
  biff::ReadResult result;
  try {
    result = ctl.read(fromUtf8(path));
  } catch (const std::exception& e) {
    return ReadFailure{false, std::string("reading stopped: ") + e.what()};
  }
  auto why = failureReason(result);
  if (!why) return std::nullopt;
  // The reader's sentence may start with the path, which the caller already names.
  std::string named = path + " is not a workbook: ";
  if (why->rfind(named, 0) == 0) *why = "not a workbook: " + why->substr(named.size());
  return ReadFailure{result.outcome == biff::ReadOutcome::Encrypted, *why};
}

Ref<CKeldaCtrl> openWorkbook(const std::string& path) {
  auto ctl = make<CKeldaCtrl>();
  if (auto failure = readWorkbook(*ctl, path)) fail(kUnreadable, path + ": " + failure->reason);
  return ctl;
}

const char* biffName(int fileFormat) {
  static constexpr const char* kNames[] = {"unknown", "BIFF2", "BIFF3", "BIFF4",
                                           "BIFF5",   "BIFF7", "BIFF8"};
  return fileFormat >= 0 && fileFormat <= 6 ? kNames[fileFormat] : kNames[0];
}

}  // namespace kelda::tools
