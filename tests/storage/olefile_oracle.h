#pragma once
// Runs Debian's python3-olefile over compound files, as an independent reader to compare with.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelda::test {

// True when /usr/bin/python3 can import olefile.
bool olefileAvailable();

// What olefile made of one file.
struct OlefileResult {
  bool opened = false;     // false: olefile raised; `message` says why
  std::string streamName;  // "Workbook", else "Book", else empty
  std::string stream;      // that stream's bytes
  std::string message;
};

// Opens every file with olefile (one Python process for all) and extracts the root stream
// named exactly "Workbook", or else "Book". Results are in the order of `files`.
std::vector<OlefileResult> extractWithOlefile(const std::vector<std::filesystem::path>& files,
                                              const std::filesystem::path& scratch);

// Reads `streamName` from `file` with olefile; nullopt when olefile cannot.
std::optional<std::string> olefileStream(const std::filesystem::path& file,
                                         const std::string& streamName,
                                         const std::filesystem::path& scratch);

}  // namespace kelda::test
