#pragma once
// What our model holds after a read, as the JSON-line facts that xlrd_dump.py prints
// for the same file (same encoding, so that facts compare as text).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelda {
class CXLSReadWrite;
}

namespace kelda::test {

// A JSON string literal with ASCII escapes, as Python's json.dumps writes it.
std::string jsonString(std::u16string_view text);

struct Fact {
  std::string category;  // "cell", "xf", ...
  std::string text;      // the whole JSON line
};

// The facts of one sheet under the (JSON-encoded) name given; blank cells are left
// out when withBlanks is false.
void sheetFacts(const CXLSReadWrite& book, size_t sheet, const std::string& name, bool withBlanks,
                std::vector<Fact>& out);

}  // namespace kelda::test
