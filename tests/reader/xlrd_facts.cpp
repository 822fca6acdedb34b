/*
 * Runs an xlrd dump script over a list of files through the shell and sorts the lines it prints
 * into one record per path. Each "file" line selects the record that the lines after it fill,
 * until the next such line.
 */
#include "tests/reader/xlrd_facts.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kelda::test {

std::string categoryOf(const std::string& line) {
  size_t end = line.find('"', 2);
  return end == std::string::npos ? std::string() : line.substr(2, end - 2);
}

std::map<std::string, XlrdFile> runXlrdDump(const char* script,
                                            const std::vector<std::filesystem::path>& files) {
  std::map<std::string, XlrdFile> out;
  if (std::system("/usr/bin/python3 -c 'import xlrd' >/dev/null 2>&1") != 0) return out;
  std::string command = std::string("/usr/bin/python3 " KELDA_SOURCE_DIR "/tests/reader/") + script;
  for (const auto& f : files) command += " '" + f.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  XlrdFile* current = nullptr;
  std::string line;
  char buffer[65536];
  while (fgets(buffer, sizeof buffer, pipe.get())) {
    line += buffer;
    // A line longer than the buffer arrives in pieces, which are joined until its newline comes.
    if (line.empty() || line.back() != '\n') continue;
    line.pop_back();
    const std::string category = categoryOf(line);
    if (category == "file") {
      // In ["file","a.xls"], 16 characters long, the path starts at 9 and takes 16 - 11 = 5.
      // Pointers into a std::map stay valid as paths are added.
      current = &out[line.substr(9, line.size() - 11)];
    } else if (current && category == "unreadable") {
      current->readable = false;
    } else if (current && category == "mode") {
      current->formatting = line.find("formatting") != std::string::npos;
    } else if (current && category == "sheet") {
      current->sheets.push_back(line.substr(9, line.size() - 10));
    } else if (current) {
      current->facts.insert(line);
      current->counts[category]++;
    }
    line.clear();
  }
  return out;
}

}  // namespace kelda::test
