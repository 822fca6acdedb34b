// The interface's version, its status texts, the per-thread message of the last failure and
// the machine's page rule.
#include "kelda/capi/handles.h"
#include "kelda/platform/machine/pages.h"

namespace kelda::capi {
namespace {

// Each thread has its own copy, so a failure in one thread does not replace the message another is
// about to read. kelda_last_error lends this string's buffer: the pointer holds only until the
// same thread next fails.
thread_local std::string lastError;

// The status value is the index, so the order here is part of the interface: a new status needs
// its text at its own position.
constexpr const char* kStatusTexts[] = {
    "success",
    "an argument is missing or outside what exists",
    "the file does not exist or cannot be read",
    "not a workbook",
    "the first record is not the BOF of a known BIFF version",
    "the workbook is encrypted",
    "the file is damaged: reading stopped",
    "the file cannot be written",
    "beyond what the file format holds",
    "the text buffer is too small",
    "out of memory",
    "the password does not open the workbook",
};

}  // namespace

kelda_status failWith(kelda_status status, std::string message) {
  lastError = std::move(message);
  return status;
}

}  // namespace kelda::capi

extern "C" int kelda_abi_version(void) {
  return KELDA_ABI_VERSION;
}

extern "C" const char* kelda_version(void) {
  return KELDA_VERSION_TEXT;
}

extern "C" int kelda_huge_pages_advised(void) {
  return kelda::machine::hugePagesPay() ? 1 : 0;
}

// With twelve texts, 11 gives the last one, while 12 and -1 both give "unknown status".
extern "C" const char* kelda_status_text(int status) {
  constexpr int count = int(sizeof kelda::capi::kStatusTexts / sizeof *kelda::capi::kStatusTexts);
  return status >= 0 && status < count ? kelda::capi::kStatusTexts[status] : "unknown status";
}

extern "C" const char* kelda_last_error(void) {
  return kelda::capi::lastError.c_str();
}
