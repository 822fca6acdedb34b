#pragma once
// The error that ends a read when a workbook stream breaks its own structure: what kind of
// fault, in which record (number and name), at which stream offset, what the record should
// have held and what it held. It is a kelda::Error of kind Data with E_INVALIDARG, so hosts
// see it as before; its message names the record by name:
//   "STYLE record 0x0293 at offset 44: built-in style number 12 is out of range (0 to 9)"
#include <cstdint>
#include <string>

#include "kelda/platform/failure.h"

namespace kelda::biff {

class FormatError : public Error {
 public:
  enum class Kind : uint8_t {
    OutsideSheet,  // a record that belongs to a sheet, met outside a sheet's substream
    UnnamedSheet,  // a sheet substream for which the globals hold no name
    OutOfRange,    // a field whose value is outside what it may hold
  };

  FormatError(Kind kind, uint16_t record, uint64_t offset, std::string expected, std::string found);

  Kind kind() const { return kind_; }
  uint16_t record() const { return record_; }
  uint64_t offset() const { return offset_; }
  // What the record should have held, and what it held, in words ("inside a sheet").
  const std::string& expected() const { return expected_; }
  const std::string& found() const { return found_; }

 private:
  Kind kind_;
  uint16_t record_;
  uint64_t offset_;
  std::string expected_;
  std::string found_;
};

// "LABELSST record 0x00FD at offset 6700": how messages place a record (without a name when
// the catalogue has none).
std::string recordPlace(uint16_t number, uint64_t offset);

}  // namespace kelda::biff
