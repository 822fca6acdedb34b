#pragma once
// Which BIFF version a workbook stream holds, decided from its first 20 bytes: the first
// record's header and the first words of its data (a BOF record in every readable file).
#include <cstdint>
#include <string>
#include <string_view>

namespace kelda::biff {

// XlExcelVersion numbers.
enum XlExcelVersion : uint8_t {
  xlExcelUnknown = 0,
  xlExcel21 = 1,  // BIFF2
  xlExcel30 = 2,  // BIFF3
  xlExcel40 = 3,  // BIFF4
  xlExcel50 = 4,  // BIFF5 written by Excel 5.0
  xlExcel95 = 5,  // BIFF5 written by Excel 95 (BIFF7)
  xlExcel97 = 6,  // BIFF8
};

// How many leading bytes of a stream the decision looks at.
constexpr size_t kVersionProbeLength = 20;

// The version of a stream beginning with `first` (bytes past its end count as zero, so an
// empty stream gives xlExcelUnknown):
//   record 0x0009 -> 1, 0x0209 -> 2, 0x0409 -> 3 (worksheet or workbook alike);
//   record 0x0809 with BOF version 0x0600 -> 6;
//   record 0x0809 with BOF version 0x0500 -> 4 when the build year (16 bits at data offset 6)
//     is below 1994 or the build (16 bits at data offset 4) is 2412, 3218 or 3321, else 5;
//   anything else -> 0.
XlExcelVersion versionFromFirstBytes(std::string_view first);

// Why `first` gives xlExcelUnknown, as a sentence naming the record and BOF version found
// (for tools that explain a refused file); empty when the version is known.
std::string unknownVersionReason(std::string_view first);

}  // namespace kelda::biff
