// Formula text to tokens: the bytes Excel stores for each kind of formula, the text our
// decompiler reads back from them, and the position and expectation of each syntax error.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kelda/biff/formula/compiler.h"
#include "kelda/biff/formula/decompiler.h"
#include "tests/support/paths.h"

namespace kelda::biff::formula {
namespace {

// A workbook of three sheets (Sheet1, "My Sheet", Sheet3) and two names (Rate, Table), both
// for compiling and for reading back.
class Book : public CompileContext, public FormulaContext {
 public:
  // Reuses the entry of a pair of sheets seen before and appends a new one otherwise. In a fresh
  // Book the first pair gets index 0, which is why =Sheet3!A1 is expected to start with 5A 00 00.
  // An unknown sheet gives nullopt and leaves xtis as it was.
  std::optional<uint16_t> sheetReference(std::u16string_view first,
                                         std::u16string_view last) override {
    const int a = sheetIndex(first), b = sheetIndex(last);
    if (a < 0 || b < 0) return std::nullopt;
    for (size_t i = 0; i < xtis.size(); ++i)
      if (xtis[i].first == a && xtis[i].second == b) return uint16_t(i);
    xtis.emplace_back(a, b);
    return uint16_t(xtis.size() - 1);
  }
  // Indexes are 1-based, so Rate is 1 and Table is 2, and the overload that reads an index back
  // subtracts the 1 again. =Rate*2 therefore starts with 43 01 00.
  std::optional<uint16_t> definedName(std::u16string_view name) override {
    for (size_t i = 0; i < names.size(); ++i)
      if (equalNoCase(names[i], name)) return uint16_t(i + 1);
    return std::nullopt;
  }
  // Turns an index from sheetReference back into names. Both ends are filled in even for a single
  // sheet, and the round trip expects such a pair to print as one name, as in Sheet3!A1:B10.
  SheetSpan xti(uint16_t i) const override {
    if (i >= xtis.size()) return {};
    return {
        SheetSpan::Kind::Sheets, {}, sheets[size_t(xtis[i].first)], sheets[size_t(xtis[i].second)]};
  }
  // Zero is refused along with indexes past the end, because index - 1 would otherwise wrap
  // around. The -1 marks a name that belongs to no single sheet.
  std::optional<NameText> definedName(uint32_t index) const override {
    if (index == 0 || index > names.size()) return std::nullopt;
    return NameText{names[index - 1], {}, -1, {}};
  }

  std::vector<std::u16string> sheets = {u"Sheet1", u"My Sheet", u"Sheet3"};
  std::vector<std::u16string> names = {u"Rate", u"Table"};
  // Pairs of positions in sheets, in the order the formulas first used them. Compiling fills the
  // list and reading back looks into it, so both must be given the same Book.
  std::vector<std::pair<int, int>> xtis;

 private:
  // Folds ASCII letters only: 'a' (97) minus 32 is 'A' (65). The sizes are compared first because
  // the loop indexes b by the length of a.
  static bool equalNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
      if (up(a[i]) != up(b[i])) return false;
    }
    return true;
  }
  int sheetIndex(std::u16string_view name) const {
    for (size_t i = 0; i < sheets.size(); ++i)
      if (equalNoCase(sheets[i], name)) return int(i);
    return -1;
  }
};

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: as a signed char, 0xC0 would be negative and c >> 4 would index
  // before the digits.
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The spans passed on point into c, so nothing is copied here. A failed read is recorded with its
// diagnostic, and the text is returned all the same.
std::u16string readBack(const Compiled& c, const Book& book) {
  const auto* t = reinterpret_cast<const uint8_t*>(c.tokens.data());
  const auto* x = reinterpret_cast<const uint8_t*>(c.extra.data());
  Options options;
  Decompiled d = decompile({{t, c.tokens.size()}, {x, c.extra.size()}}, options, book);
  EXPECT_TRUE(d.ok) << d.diagnostic;
  return d.text;
}

TEST(FormulaCompiler, StoresWhatExcelStores) {
  // Tokens are in postfix order with the low byte of a number first. For SUM(A1:A10)*2, 25 is an
  // area with rows 0 to 9 and column 0 twice, C0 marking row and column as relative; 19 10 00 00
  // sums it, 1E 02 00 pushes 2 and 05 multiplies. In =-2^2 the minus, 13, comes before the second
  // operand, so the result is 4.
  struct Case {
    std::u16string_view text;
    // In the IF case the distances count bytes: 19 02 07 00 passes over the 3 bytes of 1E 01 00
    // and the 4 of the jump after it. That jump holds 0A, one less than the 3 + 4 + 4 bytes that
    // follow it, and the last holds 03, one less than the 4-byte call.
    const char* tokens;  // hex, as Excel stores them
  } cases[] = {
      {u"=1+2", "1E 01 00 1E 02 00 03"},
      {u"=-2^2", "1E 02 00 13 1E 02 00 07"},
      {u"=10%", "1E 0A 00 14"},
      {u"=1.5", "1F 00 00 00 00 00 00 F8 3F"},
      {u"=\"a\"&\"b\"", "17 01 00 61 17 01 00 62 08"},
      {u"=TRUE", "1D 01"},
      {u"=#N/A", "1C 2A"},
      {u"=A1", "44 00 00 00 C0"},
      {u"=$B$3", "44 02 00 01 00"},
      {u"=SUM(A1:A10)*2", "25 00 00 09 00 00 C0 00 C0 19 10 00 00 1E 02 00 05"},
      {u"=SUM(A1,B1)", "24 00 00 00 C0 24 00 00 01 C0 42 02 04 00"},
      {u"=A:B", "45 00 00 FF FF 00 40 01 40"},
      {u"=(1+2)*3", "1E 01 00 1E 02 00 03 15 1E 03 00 05"},
      {u"=NOW()", "19 01 00 00 41 4A 00"},
      {u"=ISNUMBER(A1)", "44 00 00 00 C0 41 80 00"},
      {u"=IF(A1,1,2)",
       "44 00 00 00 C0 19 02 07 00 1E 01 00 19 08 0A 00 1E 02 00 19 08 03 00 42 03 01 00"},
      {u"=Sheet3!A1", "5A 00 00 00 00 00 C0"},
      {u"=Rate*2", "43 01 00 00 00 1E 02 00 05"},
      {u"={1,2;3,4}", "40 00 00 00 00 00 00 00"},
      {u"=A1:B2 B1:C3", "25 00 00 01 00 00 C0 01 C0 25 00 00 02 00 01 C0 02 C0 0F"},
  };
  for (const Case& c : cases) {
    Book book;
    const Compiled compiled = compile(c.text, book);
    ASSERT_TRUE(compiled.ok) << std::string(c.text.begin(), c.text.end()) << ": "
                             << compiled.message;
    // This compares the token stream alone. The values of an array constant lie in extra, which
    // the round trip and the comparison with POI cover.
    EXPECT_EQ(hex(compiled.tokens), c.tokens) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(FormulaCompiler, TextReadsBackUnchanged) {
  const std::u16string_view texts[] = {
      u"1+2*3-4/5",
      u"-2^2",
      u"(1+2)*3",
      u"10%",
      u"\"say \"\"hi\"\"\"&A1",
      u"A1<=B1",
      u"A1<>\"\"",
      u"SUM(A1:A10)*2",
      u"SUM(A1,B2:C3,5)",
      u"AVERAGE($A$1:$A$5)",
      u"IF(A1>0,\"pos\",IF(A1<0,\"neg\",\"zero\"))",
      u"IF(A1,1)",
      u"CHOOSE(2,\"a\",\"b\",\"c\")",
      u"VLOOKUP(A1,Sheet3!A1:B10,2,FALSE)",
      u"INDEX(A1:C3,MATCH(5,B1:B3,0),2)",
      u"'My Sheet'!B2+Sheet1:Sheet3!C4",
      u"SUM(Sheet1:Sheet3!A1:A3)",
      u"Rate*Table",
      u"{1,2;\"a\",TRUE}",
      u"SUM(A:A)+SUM(3:3)",
      u"#DIV/0!",
      u"ROUND(PI(),2)",
      u"CONCATENATE(\"x\",LEFT(A1,3))",
      u"TODAY()-1",
      u"SUM((A1:A3,C1:C3))",
      u"A1:B2 B1:C3",
      u"IF(A1,,2)",
  };
  for (std::u16string_view text : texts) {
    Book book;
    const Compiled compiled = compile(text, book);
    ASSERT_TRUE(compiled.ok) << std::string(text.begin(), text.end()) << ": " << compiled.message;
    EXPECT_EQ(readBack(compiled, book), text);
  }
}

TEST(FormulaCompiler, SyntaxErrorsSayWhereAndWhat) {
  struct Case {
    std::u16string_view text;
    // Counted from 0 with the = included. In =1 2 the stray 2 is at 3; for =1+ the position is
    // also 3, the length of the text, because the value is missing at its end. A wrong argument
    // count points at the function's name.
    size_t position;
    const char* says;
  } cases[] = {
      {u"=1+", 3, "expected a value"},
      {u"=SUM(1,2", 8, "expected ',' or ')'"},
      {u"=(1+2", 5, "expected ')'"},
      {u"=\"abc", 1, "closing \""},
      {u"=FOO(1)", 1, "FOO is none"},
      {u"=ISNUMBER(1,2)", 1, "takes 1 arguments, not 2"},
      {u"=Nowhere!A1", 1, "no sheet Nowhere"},
      {u"=Undefined", 1, "Undefined is none"},
      {u"=1 2", 3, "expected an operator or the end"},
      {u"={1,2;3}", 1, "same number of values"},
      {u"=#BAD!", 1, "an error value"},
      {u"=", 1, "a formula after"},
      {u"=A1:1", 1, "two ends of the same kind"},
  };
  for (const Case& c : cases) {
    Book book;
    const Compiled compiled = compile(c.text, book);
    const std::string text(c.text.begin(), c.text.end());
    EXPECT_FALSE(compiled.ok) << text;
    EXPECT_EQ(compiled.position, c.position) << text << ": " << compiled.message;
    EXPECT_NE(compiled.message.find(c.says), std::string::npos) << text << ": " << compiled.message;
  }
  // Nesting is bounded.
  Book book;
  // The 100 parentheses are balanced around one value, so nothing but the depth can make this
  // fail.
  std::u16string deep = u"=";
  for (int i = 0; i < 100; ++i) deep += u"(";
  deep += u"1";
  for (int i = 0; i < 100; ++i) deep += u")";
  EXPECT_FALSE(compile(deep, book).ok);
}

// POI's parser as the oracle of the bytes, sheet references aside (it makes an EXTERNSHEET entry
// for every sheet first, so its indexes differ; the test's workbook gives POI's order).
TEST(FormulaCompiler, TokensEqualPoisWhereExcelAndPoiAgree) {
  const std::string poi = "/usr/share/java/poi.jar";
  // The jar is looked for first, so without it no shell is started. A missing javac makes system
  // return nonzero.
  if (!std::filesystem::exists(poi) || std::system("javac -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "POI or a JDK absent";
  const std::string cp =
      poi + ":/usr/share/java/commons-collections4.jar:/usr/share/java/commons-math3.jar";
  const std::filesystem::path dir = kelda::test::scratchDir("formula_poi_tokens");
  // Where POI and Excel store different tokens, and why ours follow Excel.
  const std::map<std::string, std::string> differences = {
      {"-2^2", "POI binds ^ before unary minus; Excel computes (-2)^2"},
      {"NOW()", "Excel starts a volatile formula with ptgAttrSemi; POI does not"},
      {"CHOOSE(2,\"a\",\"b\",\"c\")", "Excel stores CHOOSE's jump table; POI does not"},
      {"A1:B2 B1:C3", "POI wraps the intersection in ptgMemFunc; both read alike"},
  };
  // Sent to Java one per line and echoed back with the tokens. The keys of differences must match
  // these spellings exactly, or a formula is compared as if both sides had to agree.
  const char* texts[] = {"1+2",
                         "10%",
                         "1.5",
                         "\"a\"&\"b\"",
                         "TRUE",
                         "#N/A",
                         "A1",
                         "$B$3",
                         "SUM(A1:A10)*2",
                         "SUM(A1,B1)",
                         "A:B",
                         "(1+2)*3",
                         "ISNUMBER(A1)",
                         "IF(A1,1,2)",
                         "IF(A1,1)",
                         "Rate*2",
                         "{1,2;3,4}",
                         "VLOOKUP(A1,Sheet3!A1:B10,2,FALSE)",
                         "INDEX(A1:C3,MATCH(5,B1:B3,0),2)",
                         "'My Sheet'!B2+Sheet1:Sheet3!C4",
                         "-2^2",
                         "NOW()",
                         "CHOOSE(2,\"a\",\"b\",\"c\")",
                         "A1:B2 B1:C3"};
  {
    // The enclosing block closes the stream, which flushes it before the command below reads the
    // file.
    std::ofstream in(dir / "in.txt");
    for (const char* t : texts) in << t << '\n';
  }
  const std::string source = std::string(KELDA_SOURCE_DIR) + "/tests/formula/PoiTokens.java";
  const std::string command = "javac -nowarn -cp " + cp + " -d '" + dir.string() + "' '" + source +
                              "' && java -cp " + cp + ":'" + dir.string() + "' PoiTokens < '" +
                              (dir / "in.txt").string() + "' > '" + (dir / "out.txt").string() +
                              "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << kelda::test::readFile(dir / "out.txt");
  std::istringstream lines(kelda::test::readFile(dir / "out.txt"));
  std::string line;
  size_t compared = 0;
  while (std::getline(lines, line)) {
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string text = line.substr(0, tab), theirs = line.substr(tab + 1);
    // POI's workbook numbers the sheets' EXTERNSHEET entries in sheet order.
    class PoiBook : public Book {
     public:
      // A single sheet gives its position and a range gives 3, the index after the three sheets.
      // 'My Sheet'!B2+Sheet1:Sheet3!C4 thus uses 1 and 3, where Book would give 0 and 1.
      std::optional<uint16_t> sheetReference(std::u16string_view first,
                                             std::u16string_view last) override {
        if (first == last) return first == u"Sheet1" ? 0 : first == u"My Sheet" ? 1 : 2;
        return 3;
      }
    } book;
    const Compiled c = compile(std::u16string(text.begin(), text.end()), book);
    ASSERT_TRUE(c.ok) << text << ": " << c.message;
    // Array values follow the tokens, so the contents of {1,2;3,4} are compared as well.
    const std::string ours = hex(c.tokens + c.extra);
    if (differences.count(text))
      EXPECT_NE(ours, theirs) << text << " now stores what POI stores: update the table";
    else
      EXPECT_EQ(ours, theirs) << text;
    ++compared;
  }
  // Without this count, output that stopped early would pass, since the loop checks just the lines
  // it gets.
  EXPECT_EQ(compared, std::size(texts));
}

}  // namespace
}  // namespace kelda::biff::formula
