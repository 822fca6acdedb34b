/*
 * Builds the one-line message of a format fault and keeps its parts as fields. The constructor has
 * sentence() word the fault behind the place that recordPlace() gives, so a message opens with the
 * record and its offset.
 */
#include "kelda/biff/format_error.h"

#include "kelda/biff/records.h"

namespace kelda::biff {

namespace {

// Only OutOfRange puts found and expected into the words.
std::string sentence(FormatError::Kind kind, uint16_t record, uint64_t offset,
                     const std::string& expected, const std::string& found) {
  std::string what;
  switch (kind) {
    case FormatError::Kind::OutsideSheet:
      what = "a sheet record outside a sheet";
      break;
    case FormatError::Kind::UnnamedSheet:
      what = "a sheet BOF without a sheet name";
      break;
    case FormatError::Kind::OutOfRange:
      what = found + " is out of range (" + expected + ")";
      break;
  }
  return recordPlace(record, offset) + ": " + what;
}

}  // namespace

// The base class is initialised before the members, so sentence() reads expected and found before
// they are moved from.
FormatError::FormatError(Kind kind, uint16_t record, uint64_t offset, std::string expected,
                         std::string found)
    : Error(ErrorKind::Data, status::kInvalidArg, sentence(kind, record, offset, expected, found)),
      kind_(kind),
      record_(record),
      offset_(offset),
      expected_(std::move(expected)),
      found_(std::move(found)) {}

std::string recordPlace(uint16_t number, uint64_t offset) {
  const std::string_view name = recordName(number);
  return (name.empty() ? std::string() : std::string(name) + " ") + "record " + hex4(number) +
         " at offset " + std::to_string(offset);
}

}  // namespace kelda::biff
