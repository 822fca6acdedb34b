#pragma once
// Code pages that glibc's iconv does not convert, as tables of our own: the characters of
// bytes 0x80-0xFF (0x00-0x7F are ASCII in every page), from the published vendor mappings.
#include <cstddef>
#include <cstdint>

namespace kelda::codepage {

struct PageTable {
  uint32_t page;
  char16_t high[128];  // the characters of bytes 0x80-0xFF; U+FFFD for none
};

extern const PageTable kPageTables[];
extern const size_t kPageTableCount;

}  // namespace kelda::codepage
