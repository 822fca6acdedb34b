#pragma once
// What an xlrd dump script (tests/reader/xlrd_*.py) reports of corpus files: one JSON
// array per line, ["file", path], ["unreadable"], ["mode", ...], ["sheet", name] and
// facts of any other category, compared line by line with ours.
#include <filesystem>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace kelda::test {

struct XlrdFile {
  bool readable = true;
  bool formatting = false;          // xlrd read the file with formatting_info
  std::vector<std::string> sheets;  // JSON-encoded names, in order
  std::unordered_set<std::string> facts;
  std::map<std::string, size_t> counts;  // facts per category
};

// The category of a fact line: its first JSON string.
std::string categoryOf(const std::string& line);

// Runs tests/reader/<script> with /usr/bin/python3 over all files at once; empty when
// python3 with xlrd is absent.
std::map<std::string, XlrdFile> runXlrdDump(const char* script,
                                            const std::vector<std::filesystem::path>& files);

}  // namespace kelda::test
