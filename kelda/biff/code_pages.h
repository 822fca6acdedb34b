#pragma once
// The code page numbers of BIFF's CODEPAGE record, and the page each names for the 8-bit text
// of a workbook (the conversion itself is the platform's, kelda/platform/codepage).
#include <cstdint>
#include <optional>

namespace kelda::biff {

// The CODEPAGE value of a BIFF8 workbook, whose text is UTF-16.
constexpr uint16_t kCodePageUtf16 = 1200;

// The page that a workbook's CODEPAGE record value names, for 8-bit text: 1200 (UTF-16, what
// BIFF8 files carry), 21010 (the same, from one third-party writer), 0x8001 (BIFF2-BIFF3's
// number for Windows) and 367 (ASCII) give 1252; 0x8000 (old Mac Excel) gives 10000; a
// supported page gives itself; anything else gives nullopt (the caller keeps its default).
std::optional<uint32_t> pageFromCodepageRecord(uint16_t value);

}  // namespace kelda::biff
