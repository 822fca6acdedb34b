#include "tools/workbook_file.h"

#include <filesystem>
#include <system_error>

#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"
#include "tools/command.h"

namespace kelda::tools {

std::optional<std::string> readWorkbook(CKeldaCtrl& ctl, const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return "it is a directory, not a workbook file";
  if (!std::filesystem::exists(path, ec)) return "no such file";
  biff::ReadResult result;
  try {
    result = ctl.read(fromUtf8(path));
  } catch (const std::exception& e) {
    return std::string("reading stopped: ") + e.what();
  }
  switch (result.outcome) {
    case biff::ReadOutcome::Read: return std::nullopt;
    case biff::ReadOutcome::NoSuchFile: return "the file cannot be read";
    case biff::ReadOutcome::NotWorkbook:
      return "not a workbook: neither a compound document with a Workbook or Book stream nor a "
             "BIFF file";
    case biff::ReadOutcome::UnrecognisedBof:
      return result.message.empty() ? "the first record is not the BOF of a known BIFF version"
                                    : result.message;
    case biff::ReadOutcome::Encrypted: return "the workbook is encrypted; reading it is not supported";
    case biff::ReadOutcome::Failed: return "reading stopped: " + result.message;
  }
  return "reading failed";
}

Ref<CKeldaCtrl> openWorkbook(const std::string& path) {
  auto ctl = make<CKeldaCtrl>();
  if (auto why = readWorkbook(*ctl, path)) fail(kUnreadable, path + ": " + *why);
  return ctl;
}

const char* biffName(int fileFormat) {
  static constexpr const char* kNames[] = {"unknown", "BIFF2", "BIFF3", "BIFF4",
                                           "BIFF5",   "BIFF7", "BIFF8"};
  return fileFormat >= 0 && fileFormat <= 6 ? kNames[fileFormat] : kNames[0];
}

}  // namespace kelda::tools
