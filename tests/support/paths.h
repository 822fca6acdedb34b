#pragma once
// Where tests find the shared corpus and a scratch folder of their own.
#include <filesystem>
#include <string>
#include <vector>

namespace kelda::test {

// The shared folder beside the checkout (../shared), or empty when it is absent.
std::filesystem::path sharedDir();

// ../shared/corpus, or empty when it is absent. Tests that need it call
// GTEST_SKIP() when this is empty.
std::filesystem::path corpusDir();

// Every .xls file of the corpus, sorted by name (empty without the corpus).
std::vector<std::filesystem::path> corpusFiles();

// A fresh, empty folder for one test, below the build folder.
std::filesystem::path scratchDir(const std::string& name);

// The Java class path of Debian's POI (/usr/share/java/poi.jar) and the libraries it needs.
std::string poiClassPath();

// The whole content of a file.
std::string readFile(const std::filesystem::path& path);

}  // namespace kelda::test
