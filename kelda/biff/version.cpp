/*
 * Copies the first bytes of a stream into a zero-padded Probe and reads 16-bit words from it to
 * pick an Excel version. The record number alone settles BIFF2 to BIFF4; 0x0809 leads on to the
 * version word, and 0x0500 from there to the build fields. unknownVersionReason runs the same
 * decision first, so it explains only what that decision refused.
 */
#include "kelda/biff/version.h"

#include <array>
#include <charconv>

#include "kelda/biff/records.h"

namespace kelda::biff {
namespace {

constexpr uint16_t kBIFF5Version = 0x0500;
constexpr uint16_t kBIFF8Version = 0x0600;
constexpr uint16_t kFirstExcel95Year = 1994;
// Builds of Excel 5.0 that stamp a later year.
constexpr uint16_t kExcel50Builds[] = {2412, 3218, 3321};

// The first bytes, padded with zeros to the probe length.
struct Probe {
  std::array<uint8_t, kVersionProbeLength> bytes{};
  explicit Probe(std::string_view first) {
    for (size_t i = 0; i < bytes.size() && i < first.size(); ++i) bytes[i] = uint8_t(first[i]);
  }
  // Low byte first on any host: bytes 09 08 give 0x0809. The word must end within the 20 bytes;
  // the last one used ends at 11.
  uint16_t u16(size_t at) const { return uint16_t(bytes[at] | bytes[at + 1] << 8); }
  uint16_t record() const { return u16(0); }
  // Fields of the first record's data, which starts after the 4-byte header.
  uint16_t bofVersion() const { return u16(4); }
  uint16_t build() const { return u16(8); }
  uint16_t buildYear() const { return u16(10); }
};

std::string decimal(size_t value) {
  char digits[24];
  // A 64-bit value has at most 20 digits, so 24 characters always suffice.
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace

XlExcelVersion versionFromFirstBytes(std::string_view first) {
  Probe probe(first);
  switch (probe.record()) {
    case rec::kBofBiff2:
      return xlExcel21;
    case rec::kBofBiff3:
      return xlExcel30;
    case rec::kBofBiff4:
      return xlExcel40;
    case rec::kBof:
      break;
    default:
      return xlExcelUnknown;
  }
  if (probe.bofVersion() == kBIFF8Version) return xlExcel97;
  if (probe.bofVersion() != kBIFF5Version) return xlExcelUnknown;
  if (probe.buildYear() < kFirstExcel95Year) return xlExcel50;
  // From 1994 on the year points to Excel 95 unless the build is listed: 3218 still gives
  // xlExcel50.
  for (uint16_t build : kExcel50Builds) {
    if (probe.build() == build) return xlExcel50;
  }
  return xlExcel95;
}

std::string unknownVersionReason(std::string_view first) {
  if (versionFromFirstBytes(first) != xlExcelUnknown) return {};
  if (first.size() < 4) {
    return "the stream is too short for a record header (" + decimal(first.size()) + " bytes)";
  }
  Probe probe(first);
  if (probe.record() == rec::kBof) {
    return "the first record is a BOF of unknown version " + hex4(probe.bofVersion()) +
           " (expected 0x0500 or 0x0600)";
  }
  return "the first record " + hex4(probe.record()) +
         " is not a BOF (expected 0x0009, 0x0209, 0x0409 or 0x0809)";
}

}  // namespace kelda::biff
