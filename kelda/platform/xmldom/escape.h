#pragma once
// Text as it may stand in an XML 1.0 document, encoded as UTF-8.
//
//   character                     Text        Attribute   Raw (processing-instruction data)
//   &                             &amp;       &amp;       &
//   <                             &lt;        &lt;        <
//   >                             &gt;        >           >
//   "                             "           &quot;      "
//   tab                           tab         &#9;        tab
//   line feed                     line feed   &#10;       line feed
//   carriage return               &#13;       &#13;       carriage return
//   other C0 controls, U+FFFE,
//   U+FFFF, unpaired surrogates,
//   malformed UTF-8               U+FFFD      U+FFFD      U+FFFD
//
// A carriage return in text is written as a reference because a parser turns a literal
// one into a line feed. Everything else, surrogate pairs included, is written as its
// UTF-8 bytes. Malformed UTF-8 input becomes one U+FFFD per byte that starts no valid
// sequence (overlong forms and encoded surrogates count as malformed).
#include <string>
#include <string_view>

namespace kelda::xmldom {

enum class Context : unsigned char { Text, Attribute, Raw };

// The most bytes one input unit (a UTF-16 code unit or a UTF-8 byte) can become: "&quot;".
inline constexpr size_t kMaxEscapedPerUnit = 6;

// Writes the escaped text at out, which has room for kMaxEscapedPerUnit bytes per input
// unit, and returns its end.
char* writeEscaped(char* out, std::u16string_view text, Context context);
char* writeEscaped(char* out, std::string_view utf8, Context context);

void appendEscaped(std::string& out, std::u16string_view text, Context context);
void appendEscaped(std::string& out, std::string_view utf8, Context context);

}  // namespace kelda::xmldom
