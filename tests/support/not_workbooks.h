#pragma once
// Files that hold no workbook, each with the sentence a read gives for it (without the path).
#include <string>
#include <vector>

namespace kelda::test {

struct NotWorkbook {
  const char* name;      // a file name for it
  std::string bytes;     // its contents
  std::string sentence;  // the one-sentence reason
};

const std::vector<NotWorkbook>& notWorkbooks();

}  // namespace kelda::test
