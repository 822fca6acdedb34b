/*
 * Words one diagnostic as a sentence and keeps the bounded list of a read. Adding a diagnostic and
 * merging another list both raise the counters by everything met but store at most kMaxKept items,
 * so total_ is never below the number kept and dropped() cannot wrap.
 */
#include "kelda/platform/diagnostics.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>

namespace kelda {

namespace {

std::string hex(uint64_t v, int digits) {
  char buf[20];
  auto end = std::to_chars(buf, buf + sizeof buf, v, 16).ptr;
  std::string s(buf, end);
  for (char& c : s) c = char(c >= 'a' ? c - 'a' + 'A' : c);
  // `digits` is a minimum: 0xFD at 4 gives "0x00FD", while 0x12345 keeps its five digits.
  if (int(s.size()) < digits) s.insert(0, size_t(digits) - s.size(), '0');
  return "0x" + s;
}

}  // namespace

std::string Diagnostic::sentence() const {
  std::string s;
  if (!recordName.empty() || recordNumber >= 0) {
    s = "record ";
    if (!recordName.empty()) s += recordName;
    if (recordNumber >= 0) {
      if (!recordName.empty()) s += " (";
      s += hex(uint32_t(recordNumber), 4);
      if (!recordName.empty()) s += ")";
    }
  }
  if (offset >= 0) s += (s.empty() ? "at " : " at ") + hex(uint64_t(offset), 4);
  if (!stream.empty()) s += (s.empty() ? "in " : " in ") + stream;
  if (!found.empty()) s += (s.empty() ? "" : ": ") + found;
  if (!done.empty()) s += (s.empty() ? "" : ": ") + done;
  return s;
}

void Diagnostics::add(Diagnostic d) {
  ++total_;
  if (d.severity == Severity::Error) ++errors_;
  if (d.severity == Severity::Warning) ++warnings_;
  if (items_.size() < kMaxKept) items_.push_back(std::move(d));
}

void Diagnostics::insert(size_t at, Diagnostics&& other) {
  // The other list's counts include what it did not keep; add them, then its kept items.
  total_ += other.total_;
  errors_ += other.errors_;
  warnings_ += other.warnings_;
  at = std::min(at, items_.size());
  // Items that would land past kMaxKept are not moved in: with 990 kept and `at` 990, room is 10.
  // The resize below then drops this list's own items that the insertion pushed over the limit.
  const size_t room = at < kMaxKept ? kMaxKept - at : 0;
  const size_t taken = std::min(room, other.items_.size());
  items_.insert(items_.begin() + ptrdiff_t(at), std::make_move_iterator(other.items_.begin()),
                std::make_move_iterator(other.items_.begin() + ptrdiff_t(taken)));
  if (items_.size() > kMaxKept) items_.resize(kMaxKept);
  // The moved items are hollow now; clearing them and the counters keeps them from being counted
  // twice.
  other.clear();
}

const char* severityName(Severity s) {
  switch (s) {
    case Severity::Note:
      return "note";
    case Severity::Warning:
      return "warning";
    case Severity::Error:
      return "error";
  }
  return "warning";
}

}  // namespace kelda
