/*
 * Derives the test folders from the source and build paths compiled in as macros. An absent shared
 * folder or corpus comes back as an empty path, which corpusDir and corpusFiles pass on instead of
 * throwing.
 */
#include "tests/support/paths.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kelda::test {

std::filesystem::path sharedDir() {
  std::filesystem::path dir = std::filesystem::path(KELDA_SOURCE_DIR).parent_path() / "shared";
  return std::filesystem::is_directory(dir) ? dir : std::filesystem::path();
}

std::filesystem::path corpusDir() {
  auto shared = sharedDir();
  if (shared.empty() || !std::filesystem::is_directory(shared / "corpus")) return {};
  return shared / "corpus";
}

std::vector<std::filesystem::path> corpusFiles() {
  std::vector<std::filesystem::path> files;
  auto dir = corpusDir();
  if (dir.empty()) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    auto ext = entry.path().extension().string();
    // Lower-cased first, so BOOK.XLS counts as well.
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (entry.is_regular_file() && ext == ".xls") files.push_back(entry.path());
  }
  // directory_iterator gives entries in no fixed order.
  std::sort(files.begin(), files.end());
  return files;
}

std::filesystem::path scratchDir(const std::string& name) {
  auto dir = std::filesystem::path(KELDA_BINARY_DIR) / "scratch" / name;
  // Empties what an earlier run left, so two tests running at once must not share a name.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string readFile(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string poiClassPath() {
  return "/usr/share/java/poi.jar:/usr/share/java/commons-collections4.jar:"
         "/usr/share/java/commons-math3.jar:/usr/share/java/commons-codec.jar:"
         "/usr/share/java/commons-io.jar:/usr/share/java/log4j-api.jar";
}

}  // namespace kelda::test
