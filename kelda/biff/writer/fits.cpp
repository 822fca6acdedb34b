// Strings and records that cannot be written as they are end the write with
// E_INVALIDARG, before anything of the record is written.
#include "kelda/biff/writer/emit.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"

namespace kelda::biff {

void requireFits(size_t units, size_t limit, const std::string& what, std::u16string_view text) {
  if (units <= limit) return;
  std::string start = toUtf8(text.substr(0, 20));
  throwDataError(what + " \"" + start + (text.size() > 20 ? "..." : "") + "\" has " +
                 std::to_string(units) + " characters; at most " + std::to_string(limit) + " fit");
}

void requireRecordFits(size_t length, const std::string& what) {
  if (length <= kMaxRecordData) return;
  throwDataError(what + " needs a record of " + std::to_string(length) + " bytes; at most " +
                 std::to_string(kMaxRecordData) + " fit");
}

}  // namespace kelda::biff
