// The export of a workbook that uses every element and attribute, against a reviewed copy.
#include <gtest/gtest.h>

#include "kelda/platform/automation/bstr.h"
#include "tests/support/dispatch.h"
#include "tests/support/paths.h"
#include "tests/xml/showcase.h"

namespace kelda::test {
namespace {

// Turns the UTF-16 text a BSTR holds into UTF-8, so it can be compared with writeXml's bytes. A
// surrogate pair is joined first: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
// which takes the four-byte branch. The pair's second unit is consumed by the ++i inside the sum.
std::string utf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size())
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18);
      out += char(0x80 | (c >> 12 & 0x3F));
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

TEST(XmlGolden, ShowcaseMatchesReviewedText) {
  // Pinned before the workbook is built and held until the end of the test, so the text cannot
  // vary with the time of the run.
  machine::ScopedUtcClock clock(fixedTime());
  Ref<CKeldaCtrl> ctl = showcaseWorkbook();
  const std::string expected =
      readFile(std::filesystem::path(KELDA_SOURCE_DIR) / "tests/xml/golden/showcase.xml");
  EXPECT_EQ(oneTagPerLine(ctl->writeXml()) + "\n", expected);
}

TEST(XmlGolden, WriteXmlThroughInvokeIsTheSameText) {
  machine::ScopedUtcClock clock(fixedTime());
  Ref<CKeldaCtrl> ctl = showcaseWorkbook();
  Call call = invoke(ctl.get(), u"WriteXML");
  ASSERT_TRUE(call.ok());
  EXPECT_EQ(idOf(ctl.get(), u"writexml"), 33);
  EXPECT_EQ(utf8(call.asString()), ctl->writeXml());
}

TEST(XmlGolden, ExportChangesNothingButTheUsedRange) {
  machine::ScopedUtcClock clock(fixedTime());
  Ref<CKeldaCtrl> ctl = showcaseWorkbook();
  const std::string first = ctl->writeXml();
  CWorksheet& sheet = *ctl->Worksheets()->at(0);
  EXPECT_EQ(sheet.UsedLastRow(), 9);
  EXPECT_EQ(sheet.UsedLastCol(), 6);
  EXPECT_EQ(ctl->FileFormat(), 0);
  // The used range asserted above was set by the first export, so this second one shows that the
  // updated range does not alter the text.
  EXPECT_EQ(ctl->writeXml(), first);
}

}  // namespace
}  // namespace kelda::test
