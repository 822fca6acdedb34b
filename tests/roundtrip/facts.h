#pragma once
// What a reader of a written file should report, as lines of tab-separated fields,
// the form the peer dump scripts print:
//   sheet <s> <name>
//   cell <s> <row> <col> n:<hex of the double's bits> | s:<text> | b:<0|1> | e:<code>
//   at <s> <row> <col> <cell format index>          (blank cells too)
//   xf <index> <format id>[:<text>] <font name> <twips> <bold> <italic> <colour>
//      <pattern> <pattern colour> <background colour> <left,top,right,bottom styles>
//      <left,top,right,bottom colours>             (every cell format a cell uses)
//   col <s> <col> <width in 1/256 characters>
//   row <s> <row> <height in twips>
//   merged <s> <first row> <first col> <last row> <last col>
//   picture <s> <n>         (one per picture of the sheet, n counting from 0: how many
//                            pictures a peer shows there)
// Texts escape the backslash and every UTF-16 unit outside printable ASCII as \uXXXX.
// Formula cells count by their cached result (the writer writes it as a constant cell);
// empty texts are left out: readers show an empty text as no value.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kelda {
class CXLSReadWrite;
}

namespace kelda::test {

std::string escaped(std::u16string_view text);

std::vector<std::string> peerFacts(const CXLSReadWrite& book);

// A peer's "xf" lines with the text of a number format the writer leaves to the reader's
// own built-ins (so that each reader has its own) cut off after the id: those where our
// line for the same cell format and id carries no text.
void withoutAssumedFormatTexts(const std::vector<std::string>& ours,
                               std::unordered_set<std::string>& theirs);

}  // namespace kelda::test
