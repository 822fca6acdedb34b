// Tokens of every version translated to BIFF8, case by case: the BIFF8 bytes expected, and
// the text the decompiler reads from them equal to the text of the original tokens; and the
// formulas that cannot be translated, with the reason each gives.
#include <gtest/gtest.h>

#include <cstring>

#include "kelda/biff/formula/decompiler.h"
#include "kelda/biff/formula/workbook_formulas.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/formula/biff8_view.h"

namespace kelda::test {
namespace {

using namespace biff::formula;

// Turns a row's spaced hex text into bytes. Blanks and bars may stand between bytes, so a row can
// mark off its tokens: "19 02 06 | 1E" gives four bytes. The two digits of a byte must stand
// together, a single digit at the very end is not read, and std::stoul throws on text that is no
// number.
std::vector<uint8_t> hex(std::string_view s) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] == ' ' || s[i] == '|') continue;
    out.push_back(uint8_t(std::stoul(std::string(s.substr(i, 2)), nullptr, 16)));
    ++i;
  }
  return out;
}

// Both sides of a comparison go through this, so spacing in a row makes no difference.
std::string hexOf(const std::vector<uint8_t>& b) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (uint8_t v : b) {
    if (!s.empty()) s += ' ';
    s += digits[v >> 4];
    s += digits[v & 0xF];
  }
  return s;
}

// Copies the bytes as they lie in memory: on a little-endian machine 1.5 gives 00 00 00 00 00 00
// F8 3F, the order in which the files store a number.
std::string doubleHex(double v) {
  std::vector<uint8_t> b(8);
  std::memcpy(b.data(), &v, 8);
  return hexOf(b);
}

// Sheets Data, My Sheet and Third; names Tax and Data's own Local.
FormulaLinks common() {
  FormulaLinks l;
  l.tabs = {u"Data", u"My Sheet", u"Third"};
  // The number is the tab that owns the name, -1 for the whole workbook. Name tokens count from
  // one, so 23 01 means Tax and 23 02 means Data!Local.
  l.definedNames = {{u"Tax", -1}, {u"Local", 0}};
  return l;
}

// BIFF5: EXTERNSHEET records 1 My Sheet (by name), 2 Book.xls sheet S with the name ext1,
// 3 the sheet of the formula, 4 this workbook without a sheet, with the add-in WEEKNUM.
FormulaLinks links5() {
  FormulaLinks l = common();
  // Makes byte C0 the Cyrillic letter U+0410, which the string and array cases expect as 10 04 in
  // BIFF8.
  l.codePage = 1251;
  // Tokens count these records from one, so inserting one shifts the cases: 3A 02 00 is Book.xls.
  // With FF FF in that place no record is used, and the token's own tab numbers, counted from
  // zero, name the sheets: 01 00 02 00 is My Sheet:Third.
  l.externSheets = {{ExternSheet::Kind::Sheet, u"", u"My Sheet", {}, {}},
                    {ExternSheet::Kind::External, u"Book.xls", u"S", {{u"ext1", 0}}, {}},
                    {ExternSheet::Kind::OwnSheet, u"", u"", {}, {}},
                    {ExternSheet::Kind::Workbook, u"", u"", {{u"WEEKNUM", 0}}, {}}};
  return l;
}

// BIFF8: SUPBOOKs this workbook, the add-ins (BIN2DEC) and Book.xls (S); EXTERNSHEET entries
// 0 Data, 1 My Sheet, 2 the add-ins, 3 Book.xls!S, 4 a deleted sheet, 5 Data:Third, 6 a
// deleted sheet of Book.xls.
FormulaLinks links8() {
  FormulaLinks l = common();
  l.books = {{ExternalBook::Kind::Self, {}, {}, {}, {}},
             {ExternalBook::Kind::AddIn, {}, {}, {}, {{u"BIN2DEC", 0}}},
             {ExternalBook::Kind::External, u"Book.xls", u"Book.xls", {u"S"}, {}}};
  // Each entry is an index into books, a first tab and a last tab, and tokens count the entries
  // from zero: 3A 05 00 picks {0, 0, 2}, which is Data:Third. FFFF stands for a deleted sheet and
  // reads as #REF!.
  l.sheetRanges = {{0, 0, 0},           {0, 1, 1}, {1, 0xFFFE, 0xFFFE}, {2, 0, 0},
                   {0, 0xFFFF, 0xFFFF}, {0, 0, 2}, {2, 0xFFFF, 0xFFFF}};
  return l;
}

struct Case {
  const char* what;
  uint8_t fileFormat;  // 1 BIFF2 ... 5 BIFF7, 6 BIFF8
  std::string tokens, extra;
  std::string biff8;  // the translated tokens (and after '/' the data after them)
  const char* text;
  FormulaSource::Kind kind = FormulaSource::Kind::Cell;
};

std::u16string textOf(const std::vector<uint8_t>& tokens, const std::vector<uint8_t>& extra,
                      Dialect d, const FormulaLinks& links) {
  const WorkbookContext context(links);
  const Decompiled r = decompile({tokens, extra}, {d, {5, 5}, Style::A1, true, -1}, context);
  return r.ok ? r.text : u"unreadable: " + fromUtf8(r.diagnostic);
}

TEST(TranslateTest, TokensOfEachVersionBecomeBiff8WithTheSameText) {
  const std::string num15 = doubleHex(1.5);
  // A reference grows because its two relative bits move from the row to a wider column: row C000
  // with column 00 becomes row 0000 with column C000. The last row 3FFF becomes FFFF, or $A:$A
  // would stop short. Jumps grow with what they span: in the CHOOSE row the offsets 06, 0E, 16
  // become 06, 0F, 18, as one and then two references of four bytes now take five.
  const Case cases[] = {
      {"BIFF2 relative cell", 1, "44 00 C0 00", "", "44 00 00 00 C0", "A1"},
      {"BIFF4 area with absolute and relative ends", 3, "25 02 00 04 C0 01 03", "",
       "25 02 00 04 00 01 00 03 C0", "$B$3:D5"},
      {"BIFF5 whole column stays one", 4, "25 00 00 FF 3F 00 00", "", "25 00 00 FF FF 00 00 00 00",
       "$A:$A"},
      {"BIFF3 function with a one-byte id", 2, "1E 05 00 41 0F", "", "1E 05 00 41 0F 00", "SIN(5)"},
      {"BIFF2 function with a count", 1, "1E 01 00 1E 02 00 42 02 04", "",
       "1E 01 00 1E 02 00 42 02 04 00", "SUM(1,2)"},
      {"BIFF2 command equivalent", 1, "38 00 05", "", "22 00 05 80", "SAVE.AS()"},
      {"BIFF2 IF: jumps measured again", 1,
       "1D 01 | 19 02 06 | 1E 01 00 | 19 08 08 | 1E 02 00 | 19 08 02 | 42 03 01", "",
       "1D 01 19 02 07 00 1E 01 00 19 08 0A 00 1E 02 00 19 08 03 00 42 03 01 00", "IF(TRUE,1,2)"},
      {"BIFF5 CHOOSE: the offset table measured again", 4,
       "1E 01 00 | 19 04 02 00 06 00 0E 00 16 00 | 44 00 C0 00 | 19 08 0B 00 | 44 01 C0 01 | "
       "19 08 03 00 | 42 03 64 00",
       "",
       "1E 01 00 19 04 02 00 06 00 0F 00 18 00 44 00 00 00 C0 19 08 0C 00 44 01 00 01 C0 19 08 "
       "03 00 42 03 64 00",
       "CHOOSE(1,A1,B2)"},
      {"BIFF5 blanks before a token", 4, "44 00 C0 00 19 40 00 02 44 01 C0 01 03", "",
       "44 00 00 00 C0 19 40 00 02 44 01 00 01 C0 03", "A1+  B2"},
      {"BIFF5 string in the file's code page", 4, "17 02 61 C0", "", "17 02 01 61 00 10 04",
       "\"aА\""},
      {"BIFF4 plain string", 3, "17 02 61 62", "", "17 02 00 61 62", "\"ab\""},
      {"BIFF5 array constant", 4, "60 00 00 00 00 00 00 00",
       "02 01 00 01 " + num15 + " 02 02 61 C0",
       "60 00 00 00 00 00 00 00 / 01 00 00 01 " + num15 + " 02 02 00 01 61 00 10 04",
       "{1.5,\"aА\"}"},
      {"BIFF5 shared formula offsets", 4, "4C FF FF FF", "", "4C FF FF FF C0", "E5",
       FormulaSource::Kind::Shared},
      {"BIFF5 shared area with an absolute end", 4, "2D 02 00 FE FF 03 01", "",
       "2D 02 00 FE FF 03 00 01 C0", "$D$3:G4", FormulaSource::Kind::Shared},
      {"BIFF5 reference subexpression", 4, "29 09 00 44 00 C0 00 44 01 C0 01 11", "",
       "29 0B 00 44 00 00 00 C0 44 01 00 01 C0 11", "A1:B2"},
      {"BIFF5 cached ranges", 4, "26 00 00 00 00 07 00 25 00 00 01 00 00 01",
       "01 00 00 00 01 00 00 01",
       "26 00 00 00 00 09 00 25 00 00 01 00 00 00 01 00 / 01 00 00 00 01 00 00 00 01 00",
       "$A$1:$B$2"},
      {"BIFF5 deleted reference", 4, "2A 00 00 00", "", "2A 00 00 00 00", "#REF!"},
      {"BIFF5 3-D reference to sheets of this workbook", 4,
       "3A FF FF 00 00 00 00 00 00 00 00 01 00 02 00 00 00 00", "", "3A 00 00 00 00 00 00",
       "'My Sheet:Third'!$A$1"},
      {"BIFF5 3-D reference to a sheet by name", 4,
       "3B 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 C0 01 C0 00 01", "",
       "3B 00 00 00 00 01 00 00 C0 01 C0", "'My Sheet'!A1:B2"},
      {"BIFF5 reference to another workbook", 4,
       "3A 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "", "3A 00 00 00 00 00 00",
       "[Book.xls]S!$A$1"},
      {"BIFF5 reference to the formula's own sheet", 4,
       "5A 03 00 00 00 00 00 00 00 00 00 00 00 00 00 05 00 02", "", "44 05 00 02 00", "$C$6"},
      {"BIFF5 reference to a deleted sheet", 4,
       "3C FF FF 00 00 00 00 00 00 00 00 FF FF FF FF 00 00 00", "", "3C 00 00 00 00 00 00",
       "#REF!#REF!"},
      {"BIFF5 defined name", 4, "23 01 00 00 00 00 00 00 00 00 00 00 00 00 00", "",
       "23 01 00 00 00", "Tax"},
      {"BIFF5 external name", 4,
       "39 02 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00", "",
       "39 00 00 01 00 00 00", "Book.xls!ext1"},
      {"BIFF5 add-in function", 4,
       "39 04 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 1E 07 00 "
       "42 02 FF 00",
       "", "39 00 00 01 00 00 00 1E 07 00 42 02 FF 00", "WEEKNUM(7)"},
      {"BIFF8 3-D reference through the written table", 6, "3A 05 00 00 00 00 C0", "",
       "3A 00 00 00 00 00 C0", "Data:Third!A1"},
      {"BIFF8 deleted sheet of another workbook", 6, "3A 06 00 00 00 00 C0", "",
       "3A 00 00 00 00 00 C0", "#REF!A1"},
      {"BIFF8 deleted sheet and a name", 6, "3C 04 00 00 00 00 00 23 02 00 00 00 03", "",
       "3C 00 00 00 00 00 00 23 02 00 00 00 03", "#REF!#REF!+Data!Local"},
      {"BIFF8 add-in function and another workbook", 6,
       "39 02 00 01 00 00 00 | 29 07 00 | 3A 03 00 00 00 00 00 | 42 02 FF 00", "",
       "39 00 00 01 00 00 00 29 07 00 3A 01 00 00 00 00 00 42 02 FF 00",
       "BIN2DEC([Book.xls]S!$A$1)"},
      {"BIFF8 array constant kept", 6, "60 00 00 00 00 00 00 00", "00 00 00 01 " + num15,
       "60 00 00 00 00 00 00 00 / 00 00 00 01 " + num15, "{1.5}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FormulaLinks links = c.fileFormat == 6 ? links8() : links5();
    FormulaSource f;
    f.kind = c.kind;
    f.fileFormat = c.fileFormat;
    f.tokens = hex(c.tokens);
    // Array data changes too. Counts are stored less one, so 02 01 00 becomes 01 00 00, and a
    // string gets a two-byte length and a flag byte: 02 61 C0 becomes 02 00 01 61 00 10 04.
    f.extra = hex(c.extra);
    // A view for each case, since the entry numbers of the written table start again from zero in
    // each row: the BIN2DEC row uses entries 2 and 3 and expects 0 and 1.
    Biff8View view(links);
    const Translation t = toBiff8(f, links, view);
    ASSERT_TRUE(t.ok) << t.reason;
    const std::string expected(c.biff8);
    const size_t slash = expected.find('/');
    EXPECT_EQ(hexOf(t.tokens), hexOf(hex(expected.substr(0, slash))));
    EXPECT_EQ(hexOf(t.extra), hexOf(slash == std::string::npos ? std::vector<uint8_t>()
                                                               : hex(expected.substr(slash + 1))));
    // Reading the old tokens as well proves the row itself: its bytes do mean the text it claims.
    EXPECT_EQ(toUtf8(textOf(f.tokens, f.extra, dialectOf(c.fileFormat), links)), c.text);
    // Needs the links the view collected during toBiff8; the file's own links number the entries
    // differently.
    EXPECT_EQ(toUtf8(textOf(t.tokens, t.extra, Dialect::Biff8, view.links())), c.text);
  }
}

// A target that holds nothing: every sheet and name is refused.
class EmptyTarget final : public TranslationTarget {
 public:
  // An empty optional is how a target refuses, and each method has its own reason in the table
  // below, such as "a sheet the written workbook does not hold" for this one.
  std::optional<uint16_t> ownSheets(uint16_t, uint16_t) override { return std::nullopt; }
  std::optional<uint16_t> externalSheets(std::u16string_view, std::u16string_view,
                                         std::u16string_view) override {
    return std::nullopt;
  }
  std::optional<uint16_t> definedName(uint16_t) override { return std::nullopt; }
  std::optional<std::pair<uint16_t, uint16_t>> externalName(int32_t, uint16_t) override {
    return std::nullopt;
  }
};

struct Refusal {
  const char* what;
  uint8_t fileFormat;
  std::string tokens, extra;
  const char* reason;
  // Set for rows whose sheet or name is present in the file's links, so that only the target can
  // be what refuses.
  bool emptyTarget = false;
};

TEST(TranslateTest, WhatCannotBeTranslatedSaysWhy) {
  // Two rows land inside a token. The IF token ends at byte 6 and jumps 1 further, to byte 7
  // inside 1E 01 00; the subexpression starts at byte 3 and its length 2 ends at byte 5 inside 44
  // 00 C0 00. Sheet 7 lies past the three tabs, entry 9 past the seven ranges. The cut cached
  // ranges claim two of six bytes each where two bytes are left.
  const Refusal cases[] = {
      {"a token of a later version", 3, "39 00 00", "",
       "BIFF4: the tokens cannot be read: token 0x39 is not a token of this version"},
      {"a BIFF3 external reference", 2,
       "1A 00 00 00 00 01 00 01 00 00 00 43 01 00 00 00 00 00 00 00 10 00 1B 08 00 FE 00", "",
       "BIFF3: the tokens cannot be read: token 0x1A is an external reference of a version "
       "before BIFF5, which is not read"},
      {"tokens that leave two values", 4, "1E 01 00 1E 02 00", "",
       "BIFF5/7: the tokens cannot be read: the tokens leave more than one value"},
      {"a cut token", 6, "24 00 00", "",
       "BIFF8: the tokens cannot be read: token 0x24 runs past the end of the tokens"},
      {"a jump into the middle of a token", 4,
       "1D 01 19 02 01 00 1E 01 00 19 08 03 00 1E 02 00 19 08 03 00 42 03 01 00", "",
       "BIFF5/7: an IF or CHOOSE jump that lands inside a token"},
      {"a subexpression that ends inside a token", 4, "29 02 00 44 00 C0 00", "",
       "BIFF5/7: a subexpression length that ends inside a token"},
      {"a BIFF2 memory token", 1, "29 04 44 00 C0 00", "",
       "BIFF2: a BIFF2 memory token, whose layout is not known"},
      {"a sheet the file does not hold", 4, "3A FF FF 00 00 00 00 00 00 00 00 07 00 07 00 00 00 00",
       "", "BIFF5/7: a sheet index the file does not hold"},
      {"an EXTERNSHEET entry the file does not hold", 6, "3A 09 00 00 00 00 00", "",
       "BIFF8: an EXTERNSHEET entry the file does not hold"},
      {"a 3-D reference into an add-in", 6, "3A 02 00 00 00 00 00", "",
       "BIFF8: a 3-D reference into an add-in or a link"},
      {"an empty array constant", 4, "60 00 00 00 00 00 00 00", "01 00 00",
       "BIFF5/7: an array constant without values"},
      {"cached ranges cut short", 4, "26 00 00 00 00 04 00 44 00 C0 00", "02 00 00 00",
       "BIFF5/7: cached ranges that run past the data after the tokens"},
      {"a name the target does not hold", 4, "23 01 00 00 00 00 00 00 00 00 00 00 00 00 00", "",
       "BIFF5/7: a defined name the written workbook does not hold", true},
      {"a sheet the target does not hold", 6, "3A 01 00 00 00 00 00", "",
       "BIFF8: a sheet the written workbook does not hold", true},
      {"another workbook the target does not hold", 4,
       "3A 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "",
       "BIFF5/7: another workbook's sheet the written workbook does not hold", true},
      {"an external name the target does not hold", 6, "39 02 00 01 00 00 00", "",
       "BIFF8: an external name the written workbook does not hold", true},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const FormulaLinks links = c.fileFormat == 6 ? links8() : links5();
    FormulaSource f;
    f.fileFormat = c.fileFormat;
    f.tokens = hex(c.tokens);
    f.extra = hex(c.extra);
    Biff8View view(links);
    EmptyTarget empty;
    const Translation t = c.emptyTarget ? toBiff8(f, links, empty) : toBiff8(f, links, view);
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.reason, c.reason);
    // A refused formula must hand out no half-written tokens.
    EXPECT_TRUE(t.tokens.empty());
  }
}

TEST(TranslateTest, DataTableHasNoTokens) {
  FormulaSource f;
  f.kind = FormulaSource::Kind::Table;
  f.fileFormat = 4;
  const FormulaLinks links = links5();
  Biff8View view(links);
  const Translation t = toBiff8(f, links, view);
  // A data table is a success with nothing to write. Refusals leave the tokens empty too, so only
  // ok tells the two apart.
  EXPECT_TRUE(t.ok);
  EXPECT_TRUE(t.tokens.empty());
}

}  // namespace
}  // namespace kelda::test
