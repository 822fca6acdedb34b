// HLINK and HLINKTOOLTIP: the option flags of each kind of link, the monikers, and
// the bytes of whole records.
#include <gtest/gtest.h>

#include "tests/writer/written.h"

namespace kelda::test {
namespace {

// The four bounds all differ (rows 1 to 2, columns 3 to 4), so a writer that swaps or reorders
// them fails the range checks below. Parts left at their empty defaults stand for a link that
// lacks them.
HyperlinkFields linkOf(uint8_t type, std::u16string address, std::u16string sub = u"",
                       std::u16string text = u"", std::u16string tip = u"") {
  HyperlinkFields f;
  f.type = type;
  f.firstRow = 1;
  f.lastRow = 2;
  f.firstCol = 3;
  f.lastCol = 4;
  f.address = std::move(address);
  f.subAddress = std::move(sub);
  f.textToDisplay = std::move(text);
  f.screenTip = std::move(tip);
  return f;
}

// The records written for one hyperlink on a new sheet.
std::vector<Rec> linkRecords(const HyperlinkFields& f) {
  // A book with a single link, so whatever is collected belongs to f. Stream order is kept: the
  // tests read the link from index 0 and its tip from index 1, and an empty result means the link
  // was not written.
  auto ctl = newBook();
  ctl->Worksheets()->at(0)->hyperlinks().append(make<CHyperlink>(f));
  std::vector<Rec> out;
  for (auto& r : recordsOf(streamOf(*ctl)))
    if (r.type == 0x01B8 || r.type == 0x0800) out.push_back(r);
  return out;
}

// Class ids as stored: the first three fields are little-endian, so 79EAC9E0 begins E0 C9 EA 79.
const std::string kUrlMoniker = bytes({0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11, 0x8C, 0x82,
                                       0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B});
const std::string kFileMoniker = bytes({0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x46});

TEST(HyperlinkRecords, FlagsAndTargetOfEachKind) {
  struct Case {
    const char* name;
    HyperlinkFields link;
    // The bits add up: 0x01 a moniker, 0x02 absolute, 0x08 a location, 0x14 a display text, 0x100
    // a UNC path held as a string. A URL with a location and text gives 0x03 + 0x08 + 0x14 = 0x1F.
    uint32_t flags;
    std::string moniker;  // the class id after the strings before it; empty: none
    bool tip;
  } cases[] = {
      {"URL", linkOf(xlHyperlinkURL, u"http://a.b/"), 0x03, kUrlMoniker, false},
      {"URL with text and tip", linkOf(xlHyperlinkURL, u"http://a.b/", u"", u"A", u"T"), 0x17,
       kUrlMoniker, true},
      {"URL with a location", linkOf(xlHyperlinkURL, u"http://a.b/", u"top", u"A"), 0x1F,
       kUrlMoniker, false},
      {"absolute file", linkOf(xlHyperlinkFile, u"C:\\data\\b.xls"), 0x03, kFileMoniker, false},
      {"file without a folder", linkOf(xlHyperlinkFile, u"b.xls"), 0x01, kFileMoniker, false},
      {"relative file", linkOf(xlHyperlinkFile, u"..\\data\\b.xls", u"", u"", u"T"), 0x01,
       kUrlMoniker, true},
      {"relative file, slashes", linkOf(xlHyperlinkFile, u"../b.xls"), 0x01, kUrlMoniker, false},
      {"UNC", linkOf(xlHyperlinkUNC, u"\\\\srv\\s\\b.xls"), 0x103, "", false},
      {"UNC with text", linkOf(xlHyperlinkUNC, u"\\\\srv\\s\\b.xls", u"", u"A"), 0x117, "", false},
      {"workbook", linkOf(xlHyperlinkWorkbook, u"", u"Sheet1!A1"), 0x08, "", false},
      {"workbook with text and tip", linkOf(xlHyperlinkWorkbook, u"", u"Sheet1!A1", u"A", u"T"),
       0x1C, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto recs = linkRecords(c.link);
    // The exact count also proves that a link without a tip gets no HLINKTOOLTIP.
    ASSERT_EQ(recs.size(), c.tip ? 2u : 1u);
    const std::string& d = recs[0].data;
    EXPECT_EQ(d.substr(0, 8), bytes({0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00}));  // range
    EXPECT_EQ(u32At(d, 24), 2u);  // stream version
    EXPECT_EQ(u32At(d, 28), c.flags);
    // The fixed part takes 32 bytes: range 8, link class id 16, version 4, flags 4.
    size_t at = 32;
    // The text is a 4-byte count, then UTF-16 units with a closing zero. "A" takes 4 + 2 * 2 = 8
    // bytes, which puts the moniker at 40. A location does not move it, since it comes after the
    // moniker.
    if (!c.link.textToDisplay.empty()) at += 4 + 2 * (c.link.textToDisplay.size() + 1);
    if (c.moniker.empty()) {
      // Searching the whole record is sound because the link class id at offset 8 starts with
      // 0xD0, not 0xE0, and so cannot match the URL moniker.
      EXPECT_EQ(d.find(kUrlMoniker), std::string::npos);
      EXPECT_EQ(d.find(kFileMoniker), std::string::npos);
    } else {
      EXPECT_EQ(d.substr(at, 16), c.moniker);
    }
    if (c.tip) {
      EXPECT_EQ(recs[1].type, 0x0800);
    }
  }
}

// The type decides what counts as a target: a workbook link needs its subAddress, and with the
// other two types even a filled address writes nothing.
TEST(HyperlinkRecords, LinksWithoutATargetAreLeftOut) {
  EXPECT_TRUE(linkRecords(linkOf(xlHyperlinkWorkbook, u"", u"")).empty());
  EXPECT_TRUE(linkRecords(linkOf(xlHyperlinkNone, u"http://a.b/")).empty());
  EXPECT_TRUE(linkRecords(linkOf(5, u"http://a.b/")).empty());
}

// The two lengths count differently: the text's 2 is in UTF-16 units, the URL's 6 in bytes (three
// units for "h:" and its zero).
TEST(HyperlinkRecords, UrlWithTextAndTipByteForByte) {
  auto recs = linkRecords(linkOf(xlHyperlinkURL, u"h:", u"", u"A", u"T"));
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].data,
            bytes({
                0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00,  // rows 1-2, columns 3-4
                0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,  // standard link
                0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B,  //
                0x02, 0x00, 0x00, 0x00,                          // stream version 2
                0x17, 0x00, 0x00, 0x00,                          // moniker, absolute, text
                0x02, 0x00, 0x00, 0x00,                          // text: 2 units with the zero
                'A',  0x00, 0x00, 0x00,                          // "A"
                0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,  // URL moniker
                0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B,  //
                0x06, 0x00, 0x00, 0x00,                          // 6 bytes with the zero
                'h',  0x00, ':',  0x00, 0x00, 0x00,              // "h:"
            }));
  // The tip has no length field; it ends at its zero, 2 + 8 + 4 = 14 bytes in all.
  EXPECT_EQ(recs[1].data, bytes({
                              0x00, 0x08,                                      // HLINKTOOLTIP again
                              0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00,  // the same range
                              'T', 0x00, 0x00, 0x00,                           // "T" and its zero
                          }));
}

TEST(HyperlinkRecords, FileMonikerKeepsAPathThe8BitPageCannotHold) {
  struct Case {
    std::u16string path;
    std::string ansi;  // the 8-bit path written (code page 1252)
    bool unicode;      // the Unicode extension follows
  } cases[] = {{u"C:\\caf\u00E9.xls", "C:\\caf\xE9.xls", false},
               {u"C:\\\u6587.xls", "C:\\?.xls", true}};
  for (const auto& c : cases) {
    auto recs = linkRecords(linkOf(xlHyperlinkFile, c.path));
    ASSERT_EQ(recs.size(), 1u);
    // With no display text, the moniker directly follows the 32 fixed bytes.
    std::string moniker = recs[0].data.substr(32);
    ASSERT_EQ(moniker.substr(0, 16), kFileMoniker);
    EXPECT_EQ(u16At(moniker, 16), 0);  // no parent-directory steps
    // The count includes the zero: 11 characters in the first path give 12.
    EXPECT_EQ(u32At(moniker, 18), c.ansi.size() + 1);
    EXPECT_EQ(moniker.substr(22, c.ansi.size() + 1), c.ansi + '\0');
    size_t at = 22 + c.ansi.size() + 1;
    EXPECT_EQ(moniker.substr(at, 4), bytes({0xFF, 0xFF, 0xAD, 0xDE}));  // end of server, version
    EXPECT_EQ(moniker.substr(at + 4, 20), std::string(20, '\0'));
    at += 24;
    if (!c.unicode) {
      // A zero size closes the moniker when the 8-bit path lost nothing.
      EXPECT_EQ(u32At(moniker, at), 0u);
      EXPECT_EQ(moniker.size(), at + 4);
      continue;
    }
    size_t unicodeBytes = 2 * c.path.size();
    // The size covers a 4-byte byte count, the 2-byte key and the path: 8 units give 6 + 16 = 22.
    EXPECT_EQ(u32At(moniker, at), 6 + unicodeBytes);
    EXPECT_EQ(u32At(moniker, at + 4), unicodeBytes);
    EXPECT_EQ(u16At(moniker, at + 8), 3);  // key
    // Comparing through to the end of the record shows that this path, unlike the 8-bit one, has
    // no closing zero. The cast takes the units in memory order, so it expects a little-endian
    // host.
    EXPECT_EQ(moniker.substr(at + 10),
              std::string(reinterpret_cast<const char*>(c.path.data()), unicodeBytes));
  }
}

}  // namespace
}  // namespace kelda::test
