#pragma once
// The corpus written back: every corpus file our reader reads, written by our writer
// to a scratch folder once per test program, with the facts of the original.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/peer_programs.h"

namespace kelda::test {

struct WrittenFile {
  std::string name;  // of the corpus file
  std::filesystem::path original;
  std::filesystem::path written;   // our copy
  std::vector<std::string> facts;  // peerFacts of the original, as our reader reads it
  // The formula of each formula cell as our reader reads it, by "sheet<TAB>row<TAB>col".
  std::map<std::string, std::string> formulas;
  // Each comment of the original as our reader reads it, as PoiComments.java lists one:
  // "sheet<TAB>row<TAB>col<TAB>author<TAB>shown|hidden<TAB>text", texts escaped.
  std::vector<std::string> comments;
};

const std::vector<WrittenFile>& writtenCorpus();

// A text in UTF-8 with backslash, tab, line feed and carriage return written as \\, \t, \n
// and \r, as PoiComments.java writes one.
std::string escapedText(std::u16string_view text);

// Corpus files our reader reads but our writer refuses, with the reason it gives.
const std::vector<std::pair<std::string, std::string>>& refusedWrites();

// The arguments that name every original of the written corpus and then its copy, quoted.
std::string originalsAndCopies();

}  // namespace kelda::test
