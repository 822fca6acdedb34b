#include "kelda/biff/code_pages.h"

#include "kelda/platform/codepage/codepage.h"

namespace kelda::biff {

std::optional<uint32_t> pageFromCodepageRecord(uint16_t value) {
  switch (value) {
    case 367:             // ASCII
    case kCodePageUtf16:  // BIFF8's own text is not 8-bit
    case 21010:           // UTF-16 as one third-party writer numbers it
    case 0x8001:          // Windows, as BIFF2-BIFF3 number it
      return codepage::kWindowsLatin1;
    case 0x8000:  // Mac Roman, as old Mac Excel numbers it
      return codepage::kMacRoman;
    default:
      if (codepage::isSupported(value)) return value;
      return std::nullopt;
  }
}

}  // namespace kelda::biff
