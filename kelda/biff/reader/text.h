#pragma once
// The texts of records: 8-bit characters of BIFF2-BIFF7 files in the file's code
// page, and BIFF8 strings (an option-flags byte, then 8-bit Latin-1 or UTF-16
// characters, after a rich-text run count and an extension size when the flags
// say so). Every read is bounded by the record's data.
#include <cstdint>
#include <span>
#include <string>

#include "kelda/biff/reader/record.h"

namespace kelda::biff {

// 8-bit text in a code page (0: the process-wide page).
std::u16string decode8(std::span<const uint8_t> bytes, uint16_t codePage);

// A BIFF8 string of `count` characters whose option-flags byte is at `flagsAt`.
std::u16string decodeUnicode(const Record& r, size_t flagsAt, size_t count);

}  // namespace kelda::biff
