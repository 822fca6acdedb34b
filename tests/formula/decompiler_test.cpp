// The decompiler against a table of token strings: every token family in each
// version's layout, the worked examples of Excel files, and damaged tokens.
#include "kelda/biff/formula/decompiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kelda/platform/automation/bstr.h"

namespace kelda::biff::formula {
namespace {

// Reads two digits per byte and skips spaces and '|' between bytes, so "1E 01 00" gives three
// bytes. Each byte must have both digits, because the index moves on by 2 whatever stoul used;
// text that does not start with a hex digit makes stoul throw.
std::vector<uint8_t> hex(std::string_view s) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == ' ' || s[i] == '|') {
      ++i;
      continue;
    }
    out.push_back(uint8_t(std::stoul(std::string(s.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}

// Spells the eight bytes of v in memory order, which is the file's low-byte-first order on a
// little-endian host: 0.5 gives 00 00 00 00 00 00 E0 3F. The space after the last byte lets the
// cases append more hex directly.
std::string number(double v) {
  uint8_t b[8];
  std::memcpy(b, &v, 8);
  std::string s;
  char buf[4];
  for (uint8_t x : b) std::snprintf(buf, sizeof buf, "%02X ", x), s += buf;
  return s;
}

// A workbook with three sheets, an add-in, another workbook and a deleted sheet.
class TestContext : public FormulaContext {
 public:
  // The index is the one a BIFF8 3-D token carries, so 3A 02 00 names Sheet1:Sheet3. Index 7 falls
  // to the default, an empty span, and must read as #REF! just like the deleted sheet at 5.
  SheetSpan xti(uint16_t i) const override {
    switch (i) {
      case 0:
        return {SheetSpan::Kind::Sheets, {}, u"Dalimex zamówienia", {}};
      case 1:
        return {SheetSpan::Kind::Workbook, {}, {}, {}};
      case 2:
        return {SheetSpan::Kind::Sheets, {}, u"Sheet1", u"Sheet3"};
      // First and last are the same sheet here, and the text must name it once: Sheet2!#REF!.
      case 3:
        return {SheetSpan::Kind::Sheets, {}, u"Sheet2", u"Sheet2"};
      case 4:
        return {SheetSpan::Kind::Sheets, u"Book.xls", u"Data", {}};
      case 5:
        return {SheetSpan::Kind::Deleted, {}, {}, {}};
      case 6:
        return {SheetSpan::Kind::Sheets, {}, u"My Sheet", u"Other"};
      default:
        return {};
    }
  }
  // BIFF5 tokens carry the sheet numbers themselves. FF FF is index -1, this workbook, and sheet
  // numbers 0 and 2 then pick Sheet1:Sheet3. Numbers of 3 and more give the empty span instead of
  // reading past tabs. Index 1 is another workbook whatever the sheet numbers are.
  SheetSpan externSheet(int16_t index, uint16_t first, uint16_t last) const override {
    static const std::u16string tabs[] = {u"Sheet1", u"Sheet2", u"Sheet3"};
    if (index < 0 && first < 3 && last < 3)
      return {SheetSpan::Kind::Sheets, {}, tabs[first], tabs[last]};
    if (index == 1) return {SheetSpan::Kind::Sheets, u"Ext.xls", u"Sheet1", {}};
    return {};
  }
  // Tax belongs to the whole workbook, Local to sheet 1. A formula on sheet 0 therefore needs the
  // sheet in front, Sheet2!Local. Other indexes give nothing and read as #REF!.
  std::optional<NameText> definedName(uint32_t i) const override {
    if (i == 1) return NameText{u"Tax", {}, -1, {}};
    if (i == 2) return NameText{u"Local", {}, 1, u"Sheet2"};
    return std::nullopt;
  }
  // Both layouts of token 39 arrive here with the same reference and index: BIFF8 stores 01 00 08
  // 00, while BIFF5 has eight more bytes between the two numbers. The _xlfn. prefix of entry 9
  // must not reach the text, which is IFERROR(A1,0).
  std::optional<NameText> externalName(int32_t ref, uint32_t i) const override {
    if (ref == 1 && i == 8) return NameText{u"BIN2DEC", {}, -1, {}};
    if (ref == 1 && i == 9) return NameText{u"_xlfn.IFERROR", {}, -1, {}};
    if (ref == 4 && i == 1) return NameText{u"Rate", u"Book.xls", -1, {}};
    return std::nullopt;
  }
};

struct Case {
  const char* what;
  Dialect dialect;
  // Hex of the token stream, in postfix order. For (1+2)*3, 1E 01 00 and 1E 02 00 push values, 03
  // joins them, 15 puts parentheses round the result, 1E 03 00 pushes 3 and 05 multiplies. One
  // value is left, and it is the text.
  std::string tokens;
  // Array values and cached ranges, taken in the order of the tokens that need them. BIFF8 stores
  // an array's counts less one, so 02 01 00 is three columns by two rows; in BIFF5 the same bytes
  // mean two columns by one row. In the cases with token 26 the cached range, 8 bytes in BIFF8 and
  // 6 in BIFF5, has to be passed over before {7} is found.
  std::string extra;
  // Row and column of the formula's cell, from 0, needed for offsets stored relative to it and for
  // R1C1 text. 4C FF FF FF C0 at {0, 0} means one row up and one column left, and both wrap: row
  // 65535 and column 255, which is IV65536.
  BaseCell base;
  const char16_t* a1;
  const char16_t* r1c1 = nullptr;  // checked when given
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// It makes a failure show the name of the case instead of a dump of the struct.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

const Dialect B2 = Dialect::Biff2, B3 = Dialect::Biff3, B4 = Dialect::Biff4, B5 = Dialect::Biff5,
              B8 = Dialect::Biff8;

// The list is built on the first call and stays alive after it. SpacesCanBeLeftOut picks entry 4
// by number, so a case put in before that one shifts the test onto another formula.
const std::vector<Case>& cases() {
  // BIFF8 keeps the relative flags in the high byte of the column, 80 for the row and 40 for the
  // column, so 44 00 00 00 80 is $A1. Earlier versions keep them in the row word: 44 0E C0 01 is
  // row 14 and column 1, both relative, hence B15. Blanks are tokens too: 19 40 00 02 ahead of 03
  // puts two spaces before the plus.
  static const std::vector<Case> all = {
      // Worked examples taken from Excel files.
      {"CONCATENATE of two cells",
       B8,
       "44 00 00 00 C0 44 01 00 00 C0 42 02 50 01",
       "",
       {2, 0},
       u"CONCATENATE(A1,A2)",
       u"CONCATENATE(R[-2]C,R[-1]C)"},
      {"IF with jumps",
       B8,
       "44 0C 00 04 C0 41 80 00 19 02 0F 00 44 0C 00 03 C0 44 0C 00 04 C0 05 19 08 0A 00 1E 00 00 "
       "19 08 03 00 42 03 01 00",
       "",
       {12, 5},
       u"IF(ISNUMBER(E13),D13*E13,0)",
       u"IF(ISNUMBER(RC[-1]),RC[-2]*RC[-1],0)"},
      {"VLOOKUP with an area of reference class",
       B8,
       "44 02 00 02 C0 25 00 00 1A 00 F3 C0 F4 C0 1E 02 00 1D 00 42 04 66 00",
       "",
       {4, 2},
       u"VLOOKUP(C3,IJ1:IK27,2,FALSE)"},
      {"CHOOSE with its jump table",
       B8,
       "1E 01 00 19 04 02 00 06 00 0D 00 14 00 1E 02 00 19 08 0A 00 1E 03 00 19 08 03 00 42 03 64 "
       "00",
       "",
       {},
       u"CHOOSE(1,2,3)"},
      {"spaces recorded before operands",
       B8,
       "44 01 00 03 C0 1E 01 00 0B 19 02 0D 00 19 40 00 01 17 02 00 49 56 19 08 10 00 19 40 00 01 "
       "17 02 00 4E 4F "
       "19 08 03 00 42 03 01 00",
       "",
       {1, 4},
       u"IF(D2=1, \"IV\", \"NO\")"},
      {"shared formula at its first cell",
       B8,
       "4C 00 00 03 C0 12 4C 00 00 06 C0 03",
       "",
       {247, 1},
       u"+E248+H248",
       u"+RC[3]+RC[6]"},
      {"shared formula at a later cell",
       B8,
       "4C 00 00 03 C0 12 4C 00 00 06 C0 03",
       "",
       {248, 1},
       u"+E249+H249"},
      {"one-argument SUM",
       B8,
       "25 1A 01 1A 01 01 C0 FE C0 19 10 42 02",
       "",
       {282, 255},
       u"SUM(B283:IU283)"},
      {"volatile NOW", B8, "19 01 00 00 41 4A 00", "", {}, u"NOW()"},
      {"3-D reference to a quoted sheet",
       B8,
       "5A 00 00 04 00 04 C0 12",
       "",
       {4, 4},
       u"+'Dalimex zamówienia'!E5"},
      {"add-in function",
       B8,
       "39 01 00 08 00 00 00 1F " + number(1100100) + "42 02 FF 00",
       "",
       {},
       u"BIN2DEC(1100100)"},
      {"newer function through its _xlfn. name",
       B8,
       "39 01 00 09 00 00 00 44 00 00 00 C0 1E 00 00 42 03 FF 00",
       "",
       {},
       u"IFERROR(A1,0)"},
      {"error constant", B8, "1C 1D", "", {}, u"#NAME?"},
      {"BIFF5 absolute references",
       B5,
       "44 05 00 01 12 44 05 00 01 05",
       "",
       {5, 2},
       u"+$B$6*$B$6",
       u"+R6C2*R6C2"},
      {"BIFF4 SUM of a sum",
       B4,
       "44 0E C0 01 44 3C C0 01 03 44 3E C0 01 03 19 10 40 06",
       "",
       {12, 1},
       u"SUM(B15+B61+B63)"},
      {"BIFF4 parentheses typed",
       B4,
       "44 0C C0 02 44 0C C0 01 06 19 10 0D 30 15 1F " + number(100) + "05",
       "",
       {12, 3},
       u"(SUM(C13/B13))*100"},
      {"BIFF2 one-byte function id",
       B2,
       "44 00 C0 00 1E 16 00 05 1E 05 00 41 0F 03",
       "",
       {0, 4},
       u"A1*22+SIN(5)"},
      // Operators and parentheses.
      {"unary minus and percent", B8, "44 00 00 00 C0 14 13", "", {}, u"-A1%"},
      {"unary plus", B8, "1E 05 00 12", "", {}, u"+5"},
      {"power, concatenation, comparison",
       B8,
       "44 00 00 00 C0 1E 02 00 07 17 01 00 78 08 44 00 00 01 C0 0E",
       "",
       {},
       u"A1^2&\"x\"<>B1"},
      {"every comparison",
       B8,
       "1E 01 00 1E 02 00 09 1E 03 00 0A 1E 04 00 0B 1E 05 00 0C 1E 06 00 0D",
       "",
       {},
       u"1<2<=3=4>=5>6"},
      {"subtraction and division", B8, "1E 09 00 1E 03 00 06 1E 01 00 04", "", {}, u"9/3-1"},
      {"parentheses", B8, "1E 01 00 1E 02 00 03 15 1E 03 00 05", "", {}, u"(1+2)*3"},
      {"union inside a call",
       B8,
       "44 00 00 00 C0 44 01 00 01 C0 10 15 42 01 04 00",
       "",
       {},
       u"SUM((A1,B2))"},
      {"intersection",
       B8,
       "25 00 00 01 00 00 C0 01 C0 25 00 00 02 00 01 C0 02 C0 0F",
       "",
       {},
       u"A1:B2 B1:C3"},
      {"range of two references", B8, "44 00 00 00 C0 44 01 00 01 C0 11", "", {}, u"A1:B2"},
      {"missing argument", B8, "44 00 00 00 C0 16 1E 02 00 42 03 01 00", "", {}, u"IF(A1,,2)"},
      {"no arguments", B8, "42 00 04 00", "", {}, u"SUM()"},
      // Constants.
      {"integer and boolean", B8, "1E 39 30 1D 01 03", "", {}, u"12345+TRUE"},
      {"fractions", B8, "1F " + number(0.5), "", {}, u"0.5"},
      {"15 significant digits", B8, "1F " + number(0.1 + 0.2), "", {}, u"0.3"},
      {"large number", B8, "1F " + number(1e21), "", {}, u"1E+21"},
      {"small number", B8, "1F " + number(1.5e-12), "", {}, u"1.5E-12"},
      {"string with a quote", B8, "17 03 00 61 22 62", "", {}, u"\"a\"\"b\""},
      {"16-bit string", B8, "17 02 01 41 00 1B 04", "", {}, u"\"AЛ\""},
      {"BIFF5 string", B5, "17 03 61 62 63", "", {}, u"\"abc\""},
      {"array of strings",
       B8,
       "40 04 00 00 00 00 00 00",
       "02 01 00 02 02 00 00 31 41 02 02 00 00 31 42 02 02 00 00 31 43 02 02 00 00 32 41 02 02 00 "
       "00 32 42 02 02 00 00 "
       "32 43",
       {},
       u"{\"1A\",\"1B\",\"1C\";\"2A\",\"2B\",\"2C\"}"},
      {"array of every kind",
       B8,
       "60 00 00 00 00 00 00 00",
       "01 01 00 01 " + number(1) +
           "04 01 00 00 00 00 00 00 00 02 01 00 00 61 10 2A 00 00 00 00 00 00 00",
       {},
       u"{1,TRUE;\"a\",#N/A}"},
      {"two arrays in order",
       B8,
       "20 00 00 00 00 00 00 00 20 00 00 00 00 00 00 00 42 02 04 00",
       "00 00 00 01 " + number(1) + "00 00 00 01 " + number(2),
       {},
       u"SUM({1},{2})"},
      {"BIFF5 array counts",
       B5,
       "20 00 00 00 00 00 00 00",
       "02 01 00 01 " + number(1) + "01 " + number(2),
       {},
       u"{1,2}"},
      // References.
      {"mixed absolute",
       B8,
       "44 00 00 00 80 44 00 00 00 40 44 00 00 00 00 03 03",
       "",
       {1, 1},
       u"$A1+A$1+$A$1",
       u"R[-1]C1+R1C[-1]+R1C1"},
      {"whole columns",
       B8,
       "25 00 00 FF FF 00 C0 00 C0 25 00 00 FF FF 00 80 01 80 03",
       "",
       {},
       u"A:A+$A:$B",
       u"C+C1:C2"},
      {"whole rows", B8, "25 02 00 02 00 00 C0 FF C0", "", {}, u"3:3", u"R[2]"},
      {"BIFF5 whole column", B5, "25 00 C0 FF FF 00 00", "", {}, u"A:A"},
      {"R1C1 area above",
       B8,
       "25 00 00 01 00 00 C0 00 C0 19 10 00 00",
       "",
       {2, 0},
       u"SUM(A1:A2)",
       u"SUM(R[-2]C:R[-1]C)"},
      {"relative offsets wrap", B8, "4C FF FF FF C0", "", {0, 0}, u"IV65536", u"R[-1]C[-1]"},
      {"sheet range", B8, "3A 02 00 01 00 01 C0", "", {}, u"Sheet1:Sheet3!B2"},
      {"quoted sheet range",
       B8,
       "3B 06 00 00 00 01 00 00 00 01 00",
       "",
       {},
       u"'My Sheet:Other'!$A$1:$B$2"},
      {"other workbook", B8, "3A 04 00 00 00 00 00", "", {}, u"[Book.xls]Data!$A$1"},
      {"deleted sheet", B8, "3A 05 00 00 00 00 C0", "", {}, u"#REF!A1"},
      {"EXTERNSHEET index out of range", B8, "3A 07 00 00 00 00 C0", "", {}, u"#REF!A1"},
      {"deleted cells", B8, "2A 00 00 00 00 2B 00 00 00 00 00 00 00 00 03", "", {}, u"#REF!+#REF!"},
      {"deleted cells on a sheet", B8, "3C 03 00 00 00 00 00", "", {}, u"Sheet2!#REF!"},
      {"BIFF5 3-D reference",
       B5,
       "3A FF FF 00 00 00 00 00 00 00 00 00 00 02 00 05 C0 01",
       "",
       {},
       u"Sheet1:Sheet3!B6"},
      {"BIFF5 3-D area",
       B5,
       "3B FF FF 00 00 00 00 00 00 00 00 01 00 01 00 00 00 01 00 00 01",
       "",
       {},
       u"Sheet2!$A$1:$B$2"},
      {"BIFF5 other workbook",
       B5,
       "3A 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 C0 00",
       "",
       {},
       u"[Ext.xls]Sheet1!A1"},
      // Names.
      {"defined name", B8, "23 01 00 00 00", "", {}, u"Tax"},
      {"sheet-local name of another sheet", B8, "23 02 00 00 00", "", {}, u"Sheet2!Local"},
      {"unknown name", B8, "23 09 00 00 00", "", {}, u"#REF!"},
      {"external name", B8, "39 04 00 01 00 00 00", "", {}, u"Book.xls!Rate"},
      {"BIFF5 name", B5, "23 01 00 00 00 00 00 00 00 00 00 00 00 00 00", "", {}, u"Tax"},
      {"BIFF3 name", B3, "43 01 00 00 00 10 00 00 00 05 00", "", {}, u"Tax"},
      {"BIFF5 add-in name",
       B5,
       "39 01 00 00 00 00 00 00 00 00 00 08 00 00 00 00 00 00 00 00 00 00 00 00 00 42 01 FF 00",
       "",
       {},
       u"BIN2DEC()"},
      // Calls.
      {"BIFF3 variable call with one-byte id",
       B3,
       "44 00 C0 00 44 00 C0 01 42 02 04",
       "",
       {},
       u"SUM(A1,B1)"},
      {"command equivalent", B8, "42 00 00 80", "", {}, u"BEEP()"},
      {"BIFF3 command token", B3, "38 00 00", "", {}, u"BEEP()"},
      // Blanks and line breaks.
      {"line break before an operand",
       B8,
       "44 00 00 00 C0 19 40 01 01 44 00 00 01 C0 03",
       "",
       {},
       u"A1+\nB1"},
      {"spaces before an operator",
       B8,
       "44 00 00 00 C0 44 00 00 01 C0 19 40 00 02 03",
       "",
       {},
       u"A1  +B1"},
      {"spaces inside parentheses", B8, "1E 01 00 19 40 02 01 19 40 04 01 15", "", {}, u" (1 )"},
      {"spaces after the equals sign", B8, "19 40 06 02 1E 01 00", "", {}, u"  1"},
      // Evaluation-only tokens.
      {"reference computed by a function",
       B8,
       "29 0B 00 44 00 00 00 C0 44 00 00 01 C0 10",
       "",
       {},
       u"A1,B1"},
      {"constant reference cache before an array",
       B8,
       "26 00 00 00 00 0B 00 44 00 00 00 C0 44 00 00 01 C0 10 15 20 00 00 00 00 00 00 00 42 02 04 "
       "00",
       "01 00 00 00 00 00 00 00 00 00 00 00 00 01 " + number(7),
       {},
       u"SUM((A1,B1),{7})"},
      {"BIFF5 constant reference cache (6-byte ranges) before an array",
       B5,
       "26 00 00 00 00 09 00 44 00 C0 00 44 00 C0 01 10 15 20 00 00 00 00 00 00 00 42 02 04 00",
       "01 00 00 00 00 00 00 00 01 01 00 01 " + number(7),
       {},
       u"SUM((A1,B1),{7})"},
  };
  return all;
}

class Decompile : public ::testing::TestWithParam<Case> {};

// Reads the tokens in A1 style first and, where the case gives R1C1 text, once more with nothing
// but the style changed.
TEST_P(Decompile, GivesExcelsText) {
  const Case& c = GetParam();
  const auto tokens = hex(c.tokens), extra = hex(c.extra);
  TestContext ctx;
  // The last two values keep the recorded blanks and place the formula on sheet 0.
  Options o{c.dialect, c.base, Style::A1, true, 0};
  Decompiled d = decompile({tokens, extra}, o, ctx);
  EXPECT_TRUE(d.ok) << d.diagnostic;
  EXPECT_EQ(toUtf8(d.text), toUtf8(c.a1));
  if (c.r1c1) {
    o.style = Style::R1C1;
    d = decompile({tokens, extra}, o, ctx);
    EXPECT_EQ(toUtf8(d.text), toUtf8(c.r1c1));
  }
}

// Every cut of every case either still reads (a shorter formula can be whole) or gives
// the one unreadable text with a diagnostic; reading without text gives the same verdict.
TEST_P(Decompile, CutTokensNeverGivePartialText) {
  // A cut can still be a formula: 1E 39 30 1D 01 03 reads as 12345 when cut after three bytes,
  // while after five it leaves two values and must fail.
  const Case& c = GetParam();
  const auto tokens = hex(c.tokens), extra = hex(c.extra);
  TestContext ctx;
  const Options o{c.dialect, c.base, Style::A1, true, 0};
  Options verdictOnly = o;
  verdictOnly.text = false;
  // Repeats a read with text switched off. The verdict and the diagnostic must match the read with
  // text exactly, and a good read must then return no text.
  auto sameVerdict = [&](const Expression& e, const Decompiled& d, size_t n) {
    const Decompiled v = decompile(e, verdictOnly, ctx);
    EXPECT_EQ(v.ok, d.ok) << n;
    EXPECT_EQ(v.diagnostic, d.diagnostic) << n;
    if (v.ok) {
      EXPECT_TRUE(v.text.empty()) << n;
    }
  };
  for (size_t n = 0; n <= tokens.size(); ++n) {
    const Expression e{std::span<const uint8_t>(tokens.data(), n), extra};
    const Decompiled d = decompile(e, o, ctx);
    if (!d.ok) {
      EXPECT_EQ(d.text, kUnreadable) << n;
      EXPECT_FALSE(d.diagnostic.empty()) << n;
    }
    sameVerdict(e, d, n);
  }
  // Here the tokens are whole and the cut falls in extra, which these cases use to its last byte,
  // so unlike above each cut must fail. Cases without extra skip the loop.
  for (size_t n = 0; n < extra.size(); ++n) {
    const Expression e{tokens, std::span<const uint8_t>(extra.data(), n)};
    const Decompiled d = decompile(e, o, ctx);
    EXPECT_FALSE(d.ok) << n;
    EXPECT_EQ(d.text, kUnreadable);
    sameVerdict(e, d, n);
  }
}

INSTANTIATE_TEST_SUITE_P(Tokens, Decompile, ::testing::ValuesIn(cases()));

TEST(Decompile, SpacesCanBeLeftOut) {
  const auto tokens = hex(cases()[4].tokens);
  // The false drops recorded blanks. Nothing else differs from the run of this case in the table,
  // so just the blanks before the two strings may vanish.
  const Decompiled d = decompile({tokens, {}}, {B8, {1, 4}, Style::A1, false, 0}, TestContext());
  EXPECT_EQ(toUtf8(d.text), "IF(D2=1,\"IV\",\"NO\")");
}

TEST(Decompile, LocalNameOfItsOwnSheetIsPlain) {
  // The same bytes give Sheet2!Local in the table, where the formula is on sheet 0. The last
  // option, 1, puts it on the sheet that Local belongs to.
  const auto tokens = hex("23 02 00 00 00");
  EXPECT_EQ(toUtf8(decompile({tokens, {}}, {B8, {}, Style::A1, true, 1}, TestContext()).text),
            "Local");
}

struct Damaged {
  const char* what;
  Dialect dialect;
  const char* tokens;
  const char* diagnostic;  // a part of it
};

TEST(Decompile, DamagedTokensAreNamed) {
  // Positions count from the first token byte: in 1E 01 00 44 00 the integer takes bytes 0 to 2,
  // so 44 is at byte 3 and has one of its four data bytes. Some tokens are refused for the version
  // alone, such as 3A, which fails in BIFF4 but is read in the BIFF5 cases above.
  const Damaged damaged[] = {
      {"no token 0x00", B8, "00", "token 0x00 at byte 0 is not a token of this version"},
      {"no 3-D token before BIFF5", B4, "3A 00 00 00 00 00 00", "is not a token"},
      {"no natural-language token before BIFF8", B5, "18 02 00 00 00 00", "is not a token"},
      {"no command token after BIFF3", B4, "38 00 00", "is not a token"},
      {"class bits above 0x7F", B8, "84 00 00 00 00", "is not a token"},
      {"a token cut short", B8, "1E 01 00 44 00", "token 0x44 at byte 3 runs past the end"},
      {"a string cut short", B8, "17 05 00 61", "runs past the end"},
      {"an operator without operands", B8, "03", "needs more operands"},
      {"two values", B8, "1E 01 00 1E 02 00", "more than one value"},
      {"a function that does not exist", B8, "42 01 FF 7F", "function that does not exist"},
      {"a variable call without a count", B8, "41 04 00", "without a count"},
      {"a command that does not exist", B8, "42 00 FF FF", "command that does not exist"},
      {"an unknown error code", B8, "1C 05", "unknown error code"},
      {"an array without its constant", B8, "20 00 00 00 00 00 00 00", "array constant"},
      {"a shared formula not held", B8, "01 00 00 00 00", "shared or array formula"},
      {"a data table not held", B8, "02 00 00 00 00", "data table"},
      {"an external reference before BIFF5", B3, "1A 00 00 00 00 01 00 01 00 00 00",
       "before BIFF5"},
      {"a label", B8, "18 02 00 00 00 00", "natural-language label"},
      {"blanks of an unknown kind", B8, "19 40 07 01 1E 01 00", "unknown kind"},
      {"the extension slot without a name", B8, "42 00 FF 00", "without a function name"},
      {"the extension slot without a count", B8, "41 FF 00", "without an argument count"},
  };
  for (const Damaged& c : damaged) {
    const auto tokens = hex(c.tokens);
    const Decompiled d = decompile({tokens, {}}, {c.dialect, {}}, TestContext());
    EXPECT_FALSE(d.ok) << c.what;
    EXPECT_EQ(d.text, kUnreadable) << c.what;
    EXPECT_NE(d.diagnostic.find(c.diagnostic), std::string::npos) << c.what << ": " << d.diagnostic;
    // Reading for the verdict alone has to name the same fault, so the reason does not depend on
    // whether text was asked for.
    Options verdictOnly{c.dialect, {}};
    verdictOnly.text = false;
    EXPECT_EQ(decompile({tokens, {}}, verdictOnly, TestContext()).diagnostic, d.diagnostic)
        << c.what;
  }
}

TEST(Decompile, NoTokensAreEmptyText) {
  // Nothing to read is not damage: it gives ok with empty text, not kUnreadable. The base
  // FormulaContext can be used as it is, which the next tests rely on too.
  const Decompiled d = decompile({}, {}, FormulaContext());
  EXPECT_TRUE(d.ok);
  EXPECT_TRUE(d.text.empty());
}

// Without a workbook behind it a formula still reads: what it refers to reads as #REF!.
TEST(Decompile, EmptyContext) {
  // 3A finds no sheet for index 0, so the sheet part becomes #REF! and the cell stays: #REF!A1. 23
  // finds no name 1 and becomes #REF! as a whole, and 03 joins the two.
  const auto tokens = hex("3A 00 00 00 00 00 C0 23 01 00 00 00 03");
  EXPECT_EQ(toUtf8(decompile({tokens, {}}, {}, FormulaContext()).text), "#REF!A1+#REF!");
}

// Deep nesting costs no recursion and text linear in the tokens.
TEST(Decompile, DeepNesting) {
  // One value, then 8000 tokens that each put parentheses round what is there. Copying the whole
  // text at each step would move about 8000 * 8000 characters.
  std::vector<uint8_t> tokens = {0x1E, 0x01, 0x00};
  for (int i = 0; i < 8000; ++i) tokens.push_back(0x15);
  const Decompiled d = decompile({tokens, {}}, {}, FormulaContext());
  ASSERT_TRUE(d.ok);
  // One digit and two parentheses for each of the 8000 tokens make 16001 characters.
  EXPECT_EQ(d.text.size(), 1u + 2 * 8000);
}

}  // namespace
}  // namespace kelda::biff::formula
