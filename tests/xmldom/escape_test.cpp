/*
 * Checks appendEscaped, which turns UTF-16 or UTF-8 input into UTF-8 that an XML parser can read
 * back. Two tables pair inputs with expected bytes: UTF-16 input is tried as text and as an
 * attribute value, UTF-8 input as text only. A last test covers the raw context, where markup is
 * left alone. In all of them, characters that XML 1.0 forbids and broken encodings become U+FFFD.
 */
#include "kelda/platform/xmldom/escape.h"

#include <gtest/gtest.h>

namespace kelda::xmldom {
namespace {

// U+FFFD, the replacement character, as its three UTF-8 bytes.
constexpr const char* kFffd = "\xEF\xBF\xBD";

struct Utf16Case {
  std::u16string input;
  std::string text;
  std::string attribute;
};

class Utf16Escape : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Escape, TextAndAttribute) {
  const Utf16Case& c = GetParam();
  // Separate buffers are needed because appendEscaped adds to what is already there.
  std::string text, attribute;
  appendEscaped(text, c.input, Context::Text);
  appendEscaped(attribute, c.input, Context::Attribute);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(attribute, c.attribute);
}

// Text escapes > but leaves quotes, tabs and newlines; an attribute does the reverse, since a raw
// quote would end the value and a parser turns raw tabs and newlines into spaces. \r is a
// reference in both, as a parser would read it as a newline. NUL is built with a count because a
// plain literal would end before it. Among surrogates only the unpaired one is replaced: D83D D83D
// DE00 gives U+FFFD and then U+1F600.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf16Escape,
    testing::Values(
        Utf16Case{u"plain", "plain", "plain"}, Utf16Case{u"&", "&amp;", "&amp;"},
        Utf16Case{u"<", "&lt;", "&lt;"}, Utf16Case{u">", "&gt;", ">"},
        Utf16Case{u"\"", "\"", "&quot;"}, Utf16Case{u"'", "'", "'"}, Utf16Case{u"\t", "\t", "&#9;"},
        Utf16Case{u"\n", "\n", "&#10;"}, Utf16Case{u"\r", "&#13;", "&#13;"},
        Utf16Case{u"a\r\nb", "a&#13;\nb", "a&#13;&#10;b"},
        Utf16Case{std::u16string(1, u'\0'), kFffd, kFffd}, Utf16Case{u"\x01", kFffd, kFffd},
        Utf16Case{u"\x08\x0B\x0C", std::string(kFffd) + kFffd + kFffd,
                  std::string(kFffd) + kFffd + kFffd},
        Utf16Case{u"\x1F", kFffd, kFffd},
        Utf16Case{u"\x7F\x85", "\x7F\xC2\x85", "\x7F\xC2\x85"},  // allowed in XML 1.0
        Utf16Case{u"\u00E9\u5B8B", "\xC3\xA9\xE5\xAE\x8B", "\xC3\xA9\xE5\xAE\x8B"},
        Utf16Case{u"\uFFFD", kFffd, kFffd}, Utf16Case{u"\uFFFE", kFffd, kFffd},
        Utf16Case{u"\uFFFF", kFffd, kFffd}, Utf16Case{u"\uFDD0", "\xEF\xB7\x90", "\xEF\xB7\x90"},
        // U+1F600 as a surrogate pair is kept as one 4-byte character.
        Utf16Case{u"\U0001F600", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        Utf16Case{u"\U0010FFFF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        // Unpaired surrogates: high at the end, high before a non-surrogate, low alone,
        // two highs, a low before a high.
        Utf16Case{std::u16string{0xD83D}, kFffd, kFffd},
        Utf16Case{std::u16string{0xD83D, u'x'}, std::string(kFffd) + "x", std::string(kFffd) + "x"},
        Utf16Case{std::u16string{0xDE00}, kFffd, kFffd},
        Utf16Case{std::u16string{0xD83D, 0xD83D, 0xDE00}, std::string(kFffd) + "\xF0\x9F\x98\x80",
                  std::string(kFffd) + "\xF0\x9F\x98\x80"},
        Utf16Case{std::u16string{0xDE00, 0xD83D}, std::string(kFffd) + kFffd,
                  std::string(kFffd) + kFffd},
        Utf16Case{u"<a href=\"x&y\">", "&lt;a href=\"x&amp;y\"&gt;",
                  "&lt;a href=&quot;x&amp;y&quot;>"}));

struct Utf8Case {
  std::string input;
  std::string text;
};

class Utf8Escape : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Escape, Text) {
  std::string out;
  appendEscaped(out, GetParam().input, Context::Text);
  EXPECT_EQ(out, GetParam().text);
}

// A bad sequence costs one U+FFFD for each byte that cannot be used: F4 90 80 80, which lies past
// U+10FFFF, gives four. U+FFFE and U+FFFF are correctly encoded but forbidden, so their three
// bytes give just one. In C3 followed by x, the x must be kept.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Escape,
    testing::Values(Utf8Case{"a&<>\"\r", "a&amp;&lt;&gt;\"&#13;"},
                    Utf8Case{"\xC3\xA9\xE5\xAE\x8B\xF0\x9F\x98\x80",
                             "\xC3\xA9\xE5\xAE\x8B\xF0\x9F\x98\x80"},
                    Utf8Case{"\x01", kFffd}, Utf8Case{"\x80", kFffd},  // stray continuation
                    Utf8Case{"\xC3", kFffd},                           // cut short
                    Utf8Case{"\xC3x", std::string(kFffd) + "x"},       // bad continuation
                    Utf8Case{"\xC0\x80", std::string(kFffd) + kFffd},  // overlong NUL
                    Utf8Case{"\xED\xA0\x80", std::string(kFffd) + kFffd + kFffd},  // surrogate
                    Utf8Case{"\xEF\xBF\xBE", kFffd},                               // U+FFFE
                    Utf8Case{"\xEF\xBF\xBF", kFffd},                               // U+FFFF
                    Utf8Case{"\xF4\x90\x80\x80", std::string(kFffd) + kFffd + kFffd + kFffd},
                    Utf8Case{"\xFF", kFffd}));

TEST(RawEscape, OnlyReplacesForbiddenCharacters) {
  std::string out;
  // Quotes, &, < and > pass through and the tab is allowed, so only the control character 02
  // changes.
  appendEscaped(out, std::string_view("progid=\"a&b<c>\"\t\x02"), Context::Raw);
  EXPECT_EQ(out, std::string("progid=\"a&b<c>\"\t") + kFffd);
}

}  // namespace
}  // namespace kelda::xmldom
