#pragma once
// 8-bit code pages <-> UTF-16, by Windows code page number, on top of glibc's iconv.
//
// Single-byte pages are turned into a 256-entry table once per process (the first time the page
// is used) and converted without iconv; double-byte pages (932, 936, 949, 950, 1361) go through
// iconv with descriptors cached per thread. In every page bytes 0x00-0x7F are the ASCII
// characters. A byte (or byte sequence) the page does not define decodes as U+FFFD; a character
// the page cannot hold encodes as '?'.
//
// There is no system ANSI code page here: the page used for the 8-bit text of old files is a
// process-wide setting, 1252 unless the host sets another.
//
// Example:
//   std::u16string text = kelda::codepage::decode("caf\xE9", 1252);  // u"café"
//   std::string bytes = kelda::codepage::encode(u"\u00E9t\u00E9", 850);
#include <cstdint>
#include <string>
#include <string_view>

namespace kelda::codepage {

constexpr uint32_t kWindowsLatin1 = 1252;
constexpr uint32_t kMacRoman = 10000;

// True for the pages this module converts: 437, 720, 737, 775, 850, 852, 855, 857, 858,
// 860-866, 869, 874, 932, 936, 949, 950, 1250-1258, 1361, and the Mac pages 10000-10008,
// 10010, 10017, 10021, 10029, 10079, 10081 and 10082 (the Japanese, Chinese and Korean ones,
// 10001-10003 and 10008, through the encodings they extend).
bool isSupported(uint32_t page);

// True for the pages whose characters take one or two bytes (932, 936, 949, 950, 1361,
// 10001-10003, 10008).
bool isDoubleByte(uint32_t page);

// The process-wide page for 8-bit text (atomic; any thread may read or set it).
uint32_t defaultCodePage();
// Sets it; returns false (and changes nothing) for a page that is not supported.
bool setDefaultCodePage(uint32_t page);

// Bytes in `page` to UTF-16. An unsupported page converts as 1252. A double-byte page
// combines lead and trail bytes; an incomplete pair at the end decodes as U+FFFD.
std::u16string decode(std::string_view bytes, uint32_t page);

// UTF-16 to bytes in `page`. An unsupported page converts as 1252. A character the page cannot
// hold, an unpaired surrogate and a surrogate pair each become one '?'.
std::string encode(std::u16string_view text, uint32_t page);

}  // namespace kelda::codepage
