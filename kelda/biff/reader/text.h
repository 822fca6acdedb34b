#pragma once
// BIFF8 strings in records: an option-flags byte whose bit 0 says whether the
// characters after it are Latin-1 bytes or UTF-16 units. (The 8-bit text of older
// files is CXLSRead::text8.) Every read is bounded by the record's data.
#include <cstdint>
#include <string>

#include "kelda/biff/record.h"

namespace kelda::biff {

// A BIFF8 string of `count` characters whose option-flags byte is at `flagsAt`.
std::u16string decodeUnicode(const Record& r, size_t flagsAt, size_t count);

}  // namespace kelda::biff
