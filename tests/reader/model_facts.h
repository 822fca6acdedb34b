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

// The workbook's formatting facts: every font but the placeholder at position 4
// (["font", index, name, quarter points, bold, italic, colour index]), every
// number format that is not one of the built-ins the reader loads before the first
// record (["format", id, text]) and the 56 palette colours (["palette", index,
// "rrggbb"]).
void bookFacts(const CXLSReadWrite& book, std::vector<Fact>& out);

// True when the number format at id is still the built-in the reader loaded (so the
// file did not set it).
bool isBuiltInFormat(const CXLSReadWrite& book, size_t id);

}  // namespace kelda::test
