// Formula text to BIFF8 tokens: a lexer, a recursive-descent parser that builds a small tree
// (so that IF and CHOOSE can measure their branches and every operand can take the class its
// place asks for), and the emitter of the token bytes.
#include "kelda/biff/formula/compiler.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelda/biff/formula/function_classes.h"
#include "kelda/biff/formula/functions.h"
#include "kelda/platform/automation/bstr.h"

namespace kelda::biff::formula {

namespace {

// ---- tokens of the text ----

enum class Lex : uint8_t {
  // Closes every item list; peek() and take() stop on it, so the parser cannot run off the end.
  End,
  Number,
  String,
  Ident,   // names, references, TRUE/FALSE, function names ($, letters, digits, '.', '_')
  Quoted,  // 'sheet name'
  Error,   // #DIV/0! ...
  Op,      // + - * / ^ & = < > <= >= <> %
  Open,
  Close,
  BraceOpen,
  BraceClose,
  Comma,
  Semicolon,
  Colon,
  Bang,
};

// One lexical item. The position counts from the start of the text given to lex(), which compile()
// has already cut behind the '='.
struct Item {
  Lex kind = Lex::End;
  size_t at = 0;        // position in the text
  std::u16string text;  // the item's text (a string's or quoted name's without quotes)
  // Only intersection() reads this: a space between two operands is an operator.
  bool spaceBefore = false;
};

struct ErrorLiteral {
  std::u16string_view text;
  uint8_t code;
};
// Used from both sides: lex() matches the spellings, the parser looks up the code byte.
constexpr ErrorLiteral kErrors[] = {{u"#NULL!", 0x00}, {u"#DIV/0!", 0x07}, {u"#VALUE!", 0x0F},
                                    {u"#REF!", 0x17},  {u"#NAME?", 0x1D},  {u"#NUM!", 0x24},
                                    {u"#N/A", 0x2A}};

// Folds ASCII letters only; other characters compare by their exact code in sameNoCase().
char16_t upper(char16_t c) {
  return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

bool sameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

// Characters that lex() keeps together in one Ident. '$' is among them so that $A$1 reaches
// cellOf() whole; ':' and '!' are not, so that areas and sheet prefixes arrive as separate items.
bool identChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
         c == u'_' || c == u'.' || c == u'$' || c == u'\\' || c == u'?' || c >= 0x80;
}

// Thrown by lexer and parser at the first fault and caught in compile(), which turns it into the
// result's position and message.
struct SyntaxError {
  size_t at;
  std::string message;
};

// One pass over the text; each branch starts at i and leaves i behind what it took. The order of
// the branches matters: digits are tested before identChar(), which accepts them too.
std::vector<Item> lex(std::u16string_view s) {
  std::vector<Item> items;
  size_t i = 0;
  bool space = false;
  // Hands the pending space to this item and clears it, so a run of blanks marks just the item
  // after it.
  auto push = [&](Lex kind, size_t at, std::u16string text) {
    items.push_back({kind, at, std::move(text), space});
    space = false;
  };
  while (i < s.size()) {
    const char16_t c = s[i];
    const size_t at = i;
    if (c == u' ' || c == u'\n' || c == u'\r' || c == u'\t') {
      space = true;
      ++i;
    } else if (c >= u'0' && c <= u'9' &&
               !(i + 1 < s.size() && identChar(s[i + 1]) && s[i + 1] != u'.' &&
                 !(s[i + 1] >= u'0' && s[i + 1] <= u'9') && upper(s[i + 1]) != u'E')) {
      // A digit starts a number unless an identifier character other than a digit, '.' or E
      // follows at once: "2x" goes on to the Ident branch.
      size_t j = i;
      while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') ++j;
      if (j < s.size() && s[j] == u'.') {
        ++j;
        while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') ++j;
      }
      // The exponent is taken only when a digit follows: "1E5" is one number, while "1E" gives the
      // number "1" and then the Ident "E".
      if (j < s.size() && upper(s[j]) == u'E') {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == u'+' || s[k] == u'-')) ++k;
        if (k < s.size() && s[k] >= u'0' && s[k] <= u'9') {
          while (k < s.size() && s[k] >= u'0' && s[k] <= u'9') ++k;
          j = k;
        }
      }
      push(Lex::Number, at, std::u16string(s.substr(i, j - i)));
      i = j;
    } else if (c == u'.' && i + 1 < s.size() && s[i + 1] >= u'0' && s[i + 1] <= u'9') {
      size_t j = i + 1;
      while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') ++j;
      push(Lex::Number, at, u"0" + std::u16string(s.substr(i, j - i)));
      i = j;
    } else if (c == u'"' || c == u'\'') {
      // A string or a quoted sheet name: the quote doubled inside stands for itself.
      std::u16string text;
      size_t j = i + 1;
      bool closed = false;
      while (j < s.size()) {
        // c is the opening quote, so one loop serves both kinds: "a""b" yields a"b, and an
        // apostrophe inside a string is plain text.
        if (s[j] == c) {
          if (j + 1 < s.size() && s[j + 1] == c) {
            text += c;
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        text += s[j++];
      }
      if (!closed)
        throw SyntaxError{at, c == u'"' ? "a string without its closing \""
                                        : "a sheet name without its closing '"};
      push(c == u'"' ? Lex::String : Lex::Quoted, at, std::move(text));
      i = j;
    } else if (c == u'#') {
      // substr() stops at the end of the text and sameNoCase() compares sizes first, so a cut-off
      // "#N/" matches nothing.
      const ErrorLiteral* found = nullptr;
      for (const ErrorLiteral& e : kErrors)
        if (sameNoCase(s.substr(i, e.text.size()), e.text)) found = &e;
      if (!found)
        throw SyntaxError{at,
                          "an error value (#DIV/0!, #N/A, #NAME?, #NULL!, #NUM!, #REF!, #VALUE!)"};
      // Stores the table's spelling, not the user's: the parser compares it exactly, so "#n/a" has
      // to become "#N/A" here.
      push(Lex::Error, at, std::u16string(found->text));
      i += found->text.size();
    } else if (identChar(c)) {
      size_t j = i;
      while (j < s.size() && identChar(s[j])) ++j;
      push(Lex::Ident, at, std::u16string(s.substr(i, j - i)));
      i = j;
    } else if (c == u'<' || c == u'>') {
      size_t n = i + 1 < s.size() && (s[i + 1] == u'=' || (c == u'<' && s[i + 1] == u'>')) ? 2 : 1;
      push(Lex::Op, at, std::u16string(s.substr(i, n)));
      i += n;
    } else {
      Lex kind;
      switch (c) {
        case u'+':
        case u'-':
        case u'*':
        case u'/':
        case u'^':
        case u'&':
        case u'=':
        case u'%':
          kind = Lex::Op;
          break;
        case u'(':
          kind = Lex::Open;
          break;
        case u')':
          kind = Lex::Close;
          break;
        case u'{':
          kind = Lex::BraceOpen;
          break;
        case u'}':
          kind = Lex::BraceClose;
          break;
        case u',':
          kind = Lex::Comma;
          break;
        case u';':
          kind = Lex::Semicolon;
          break;
        case u':':
          kind = Lex::Colon;
          break;
        case u'!':
          kind = Lex::Bang;
          break;
        default:
          throw SyntaxError{at, "an operator, a value or a reference"};
      }
      push(kind, at, std::u16string(1, c));
      ++i;
    }
  }
  // End sits at s.size(), so a fault at the end, as in "1+", is reported just behind the last
  // character.
  items.push_back({Lex::End, s.size(), {}, space});
  return items;
}

// ---- the tree ----

enum class Node : uint8_t { Token, Unary, Binary, Paren, Func, Array };

// One tree node; kind decides which fields count. Unary and Paren have one child, Binary two, Func
// one per argument. Token classes are not settled here: the emitter sets them on its way down.
struct Expr {
  Node kind = Node::Token;
  // Token: the bytes of one operand token; `classed` when its first byte takes a class.
  std::string bytes;
  bool classed = false;
  uint8_t op = 0;  // Unary/Binary: the operator token
  uint16_t function = 0;
  // Func: selects kFunc, which carries no argument count, over kFuncVar, which does.
  bool fixed = false;
  std::vector<std::unique_ptr<Expr>> children;
  std::string arrayData;  // Array: its rgcb
};
using ExprPtr = std::unique_ptr<Expr>;

// Ids from 0x20 up are written in their reference form, and withClass() replaces bits 5 and 6.
// Lower ids have no class and must not go through it.
constexpr uint8_t kAdd = 0x03, kSub = 0x04, kMul = 0x05, kDiv = 0x06, kPower = 0x07, kConcat = 0x08,
                  kLt = 0x09, kLe = 0x0A, kEq = 0x0B, kGe = 0x0C, kGt = 0x0D, kNe = 0x0E,
                  kIsect = 0x0F, kUnion = 0x10, kRange = 0x11, kUplus = 0x12, kUminus = 0x13,
                  kPercent = 0x14, kParen = 0x15, kMissArg = 0x16, kStr = 0x17, kAttr = 0x19,
                  kErr = 0x1C, kBool = 0x1D, kInt = 0x1E, kNum = 0x1F, kArray = 0x20, kFunc = 0x21,
                  kFuncVar = 0x22, kName = 0x23, kRef = 0x24, kArea = 0x25, kRef3d = 0x3A,
                  kArea3d = 0x3B;
// Functions that emitCall() writes with attribute tokens instead of, or around, the plain call.
constexpr uint16_t kIf = 1, kSum = 4, kChoose = 100;

// Low byte first: 0x1234 goes out as 34 12.
void put16(std::string& out, uint16_t v) {
  out.push_back(char(v & 0xFF));
  out.push_back(char(v >> 8));
}

// Copies the bytes in the host's order, which is the file's order on a little-endian machine.
void putDouble(std::string& out, double v) {
  char b[8];
  std::memcpy(b, &v, 8);
  out.append(b, 8);
}

ExprPtr token(std::string bytes, bool classed) {
  auto e = std::make_unique<Expr>();
  e->bytes = std::move(bytes);
  e->classed = classed;
  return e;
}

// ---- references ----

struct CellRef {
  // Zero-based: A1 is row 0, column 0.
  uint16_t row = 0, col = 0;
  bool rowRel = true, colRel = true;
  bool hasRow = true, hasCol = true;  // a whole column has no row, a whole row no column
};

// A1, $A$1, A, $A (a column), 1, $1 (a row).
std::optional<CellRef> cellOf(std::u16string_view t) {
  CellRef r;
  size_t i = 0;
  bool colDollar = false, rowDollar = false;
  if (i < t.size() && t[i] == u'$') colDollar = true, ++i;
  size_t letters = 0;
  uint32_t col = 0;
  while (i < t.size() && ((t[i] >= u'A' && t[i] <= u'Z') || (t[i] >= u'a' && t[i] <= u'z'))) {
    // Base 26 with A as 1: "AA" is 26 + 1 = 27, and "IV" is 9 * 26 + 22 = 256, the last column
    // allowed. A long run of letters may wrap col, but the limit of three letters below refuses
    // it.
    col = col * 26 + uint32_t(upper(t[i]) - u'A' + 1);
    ++letters;
    ++i;
  }
  if (letters == 0 && colDollar) {
    // "$1": a row
    rowDollar = true;
    colDollar = false;
  }
  if (letters > 0 && i < t.size() && t[i] == u'$') rowDollar = true, ++i;
  size_t digits = 0;
  uint32_t row = 0;
  // Six digits cover row 65536 and cannot overflow; a seventh stays unread and fails the i !=
  // t.size() test.
  while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && digits < 6) {
    row = row * 10 + uint32_t(t[i] - u'0');
    ++digits;
    ++i;
  }
  if (i != t.size() || (letters == 0 && digits == 0) || letters > 3) return std::nullopt;
  if (letters > 0 && (col < 1 || col > 256)) return std::nullopt;
  if (digits > 0 && (row < 1 || row > 65536)) return std::nullopt;
  if (letters > 0 && digits == 0 && rowDollar) return std::nullopt;  // "A$"
  r.hasCol = letters > 0;
  r.hasRow = digits > 0;
  r.col = uint16_t(r.hasCol ? col - 1 : 0);
  r.row = uint16_t(r.hasRow ? row - 1 : 0);
  r.colRel = !colDollar;
  r.rowRel = !rowDollar;
  return r;
}

// The column takes the low 14 bits, bit 14 marks a relative column and bit 15 a relative row. B3
// gives 0xC001, $B3 0x8001 and $B$3 0x0001.
uint16_t colField(uint16_t col, bool colRel, bool rowRel) {
  return uint16_t((col & 0x3FFF) | (colRel ? 0x4000 : 0) | (rowRel ? 0x8000 : 0));
}

// ---- the parser ----

class Parser {
 public:
  // The items must end with End, as lex() leaves them, because peek() and take() do not test for
  // an empty list. The context is held by reference and must outlive the parser.
  Parser(std::vector<Item> items, CompileContext& context, Target target)
      : items_(std::move(items)), context_(context), target_(target) {}

  // Parses the whole text: anything left behind a complete expression is an error, so "1 2" fails
  // at the 2.
  ExprPtr formula() {
    ExprPtr e = expression();
    // A name may refer to a union of areas without parentheses (Print_Titles does).
    while (target_ == Target::Name && peek().kind == Lex::Comma) {
      take();
      e = binary(kUnion, std::move(e), expression());
    }
    if (peek().kind != Lex::End) fail("an operator or the end of the formula");
    return e;
  }
  bool isVolatile() const { return volatile_; }

 private:
  const Item& peek(size_t ahead = 0) const {
    return items_[std::min(pos_ + ahead, items_.size() - 1)];
  }
  // Stays on End instead of passing it. The returned reference points into items_, which does not
  // change while parsing, so it stays valid across further calls.
  const Item& take() {
    const Item& it = items_[pos_];
    if (pos_ + 1 < items_.size()) ++pos_;
    return it;
  }
  [[noreturn]] void fail(const std::string& expected) const {
    throw SyntaxError{peek().at, "expected " + expected};
  }
  bool isOp(std::u16string_view op) const { return peek().kind == Lex::Op && peek().text == op; }

  // Counts nesting while it lives. Runs of signs recurse through unary(), parentheses and
  // arguments through primary(), so each of the two holds one. A constructor that throws leaves
  // depth_ raised, which is harmless as the parse ends there.
  struct Depth {
    Parser& p;
    explicit Depth(Parser& parser) : p(parser) {
      if (++p.depth_ > kMaxDepth)
        p.fail("a formula nested at most " + std::to_string(kMaxDepth) + " deep");
    }
    ~Depth() { --p.depth_; }
  };

  ExprPtr binary(uint8_t op, ExprPtr left, ExprPtr right) {
    auto e = std::make_unique<Expr>();
    e->kind = Node::Binary;
    e->op = op;
    e->children.push_back(std::move(left));
    e->children.push_back(std::move(right));
    return e;
  }

  // Entry to the precedence ladder, where each level gets its operands from the next tighter one:
  // comparison, &, + and -, * and /, ^, %, sign, space, colon, primary. For 1+2*3, additive()
  // receives 2*3 as its right operand.
  ExprPtr expression() { return comparison(); }

  ExprPtr comparison() {
    ExprPtr left = concatenation();
    while (peek().kind == Lex::Op) {
      const std::u16string& t = peek().text;
      uint8_t op = t == u"="    ? kEq
                   : t == u"<"  ? kLt
                   : t == u">"  ? kGt
                   : t == u"<=" ? kLe
                   : t == u">=" ? kGe
                   : t == u"<>" ? kNe
                                : 0;
      if (!op) break;
      take();
      // The tree grows to the left, so operators of one level group from the left: 1<2=3 is
      // (1<2)=3.
      left = binary(op, std::move(left), concatenation());
    }
    return left;
  }

  ExprPtr concatenation() {
    ExprPtr left = additive();
    while (isOp(u"&")) {
      take();
      left = binary(kConcat, std::move(left), additive());
    }
    return left;
  }

  ExprPtr additive() {
    ExprPtr left = multiplicative();
    while (isOp(u"+") || isOp(u"-")) {
      const uint8_t op = take().text == u"+" ? kAdd : kSub;
      left = binary(op, std::move(left), multiplicative());
    }
    return left;
  }

  ExprPtr multiplicative() {
    ExprPtr left = power();
    while (isOp(u"*") || isOp(u"/")) {
      const uint8_t op = take().text == u"*" ? kMul : kDiv;
      left = binary(op, std::move(left), power());
    }
    return left;
  }

  // Groups from the left as well: 2^3^2 is (2^3)^2, which is 64 and not 512.
  ExprPtr power() {
    ExprPtr left = percent();
    while (isOp(u"^")) {
      take();
      left = binary(kPower, std::move(left), percent());
    }
    return left;
  }

  // A postfix operator: it wraps what is already parsed and may repeat, as in 5%%. It applies
  // after a sign, so -5% is (-5)%.
  ExprPtr percent() {
    ExprPtr e = unary();
    while (isOp(u"%")) {
      take();
      auto p = std::make_unique<Expr>();
      p->kind = Node::Unary;
      p->op = kPercent;
      p->children.push_back(std::move(e));
      e = std::move(p);
    }
    return e;
  }

  // Unary plus and minus bind tighter than ^: -2^2 is (-2)^2.
  ExprPtr unary() {
    if (isOp(u"-") || isOp(u"+")) {
      Depth depth(*this);
      const uint8_t op = take().text == u"-" ? kUminus : kUplus;
      auto e = std::make_unique<Expr>();
      e->kind = Node::Unary;
      e->op = op;
      e->children.push_back(unary());
      return e;
    }
    return intersection();
  }

  // Operands that may start a reference: what a space between two of them intersects.
  bool startsOperand(const Item& it) const {
    return it.kind == Lex::Ident || it.kind == Lex::Quoted || it.kind == Lex::Open ||
           (it.kind == Lex::Number && peek(1).kind == Lex::Colon);
  }

  // In "A1:B3 B2:C4" the item after the space starts an operand, so the space intersects. In "A1 +
  // B1" it is an Op and is left to additive().
  ExprPtr intersection() {
    ExprPtr left = range();
    while (peek().spaceBefore && startsOperand(peek()))
      left = binary(kIsect, std::move(left), range());
    return left;
  }

  // Builds kRange only for colons that reference() left over. A1:B2 comes back from primary() as
  // one area token, while A1:(B2) gets here with its colon unread.
  ExprPtr range() {
    ExprPtr left = primary();
    while (peek().kind == Lex::Colon) {
      take();
      left = binary(kRange, std::move(left), primary());
    }
    return left;
  }

  // A sheet prefix ("Sheet1!", "'My Sheet'!", "Sheet1:Sheet3!") ahead; its EXTERNSHEET entry.
  std::optional<uint16_t> sheetPrefix() {
    // There are three outcomes: an index when a prefix was taken and a reference must follow;
    // nullopt with sheetName_ set when the prefix and a name were both taken; plain nullopt with
    // nothing taken. primary() has to test them in that order.
    auto isName = [](const Item& it) { return it.kind == Lex::Ident || it.kind == Lex::Quoted; };
    std::u16string first, last;
    size_t at = peek().at;
    if (isName(peek()) && peek(1).kind == Lex::Bang) {
      first = last = take().text;
      take();
    } else if (peek().kind == Lex::Ident && peek(1).kind == Lex::Colon &&
               peek(2).kind == Lex::Ident && peek(3).kind == Lex::Bang) {
      first = take().text;
      take();
      last = take().text;
      take();
    } else if (peek().kind == Lex::Quoted && peek(1).kind == Lex::Bang) {
      first = last = take().text;
      take();
    } else {
      return std::nullopt;
    }
    // 'Sheet1:Sheet3'! names two sheets in one quoted name.
    if (first == last) {
      // The prefix is already taken, so items_[pos_ - 2] is the name before the '!'.
      // 'Sheet1:Sheet3'! splits into "Sheet1" and "Sheet3".
      if (size_t colon = first.find(u':');
          colon != std::u16string::npos && items_[pos_ - 2].kind == Lex::Quoted) {
        last = first.substr(colon + 1);
        first = first.substr(0, colon);
      }
    }
    // Sheet1!Name: a name of that sheet, no reference.
    if (first == last && peek().kind == Lex::Ident && peek(1).kind != Lex::Open &&
        peek(1).kind != Lex::Colon && !referenceAhead()) {
      const Item& name = take();
      std::optional<uint16_t> index = context_.sheetName(first, name.text);
      if (!index)
        throw SyntaxError{
            name.at, "a name of sheet " + toUtf8(first) + " (" + toUtf8(name.text) + " is none)"};
      sheetName_ = *index;
      return std::nullopt;
    }
    // A single sheet passes the same name twice, a span its two ends.
    std::optional<uint16_t> ixti = context_.sheetReference(first, last);
    if (!ixti)
      throw SyntaxError{at, "a sheet of this workbook (there is no sheet " + toUtf8(first) + ")"};
    return ixti;
  }

  // Five bytes: index 3 gives 23 03 00 00 00.
  std::string nameToken(uint16_t index) {
    std::string bytes(1, char(kName));
    put16(bytes, index);
    put16(bytes, 0);
    return bytes;
  }

  // A cell, column or row reference at the next item (an Ident, or a Number for a row).
  std::optional<CellRef> referenceAhead(size_t ahead = 0) const {
    const Item& it = peek(ahead);
    if (it.kind != Lex::Ident && it.kind != Lex::Number) return std::nullopt;
    return cellOf(it.text);
  }

  // A reference operand: a cell, an area (A1:B2, A:B, 1:2), with an optional sheet prefix.
  ExprPtr reference(std::optional<uint16_t> ixti) {
    // Returns null with nothing taken when no reference stands here, so primary() can try another
    // reading of the same items. A fault within a reference is thrown instead.
    const size_t at = peek().at;
    std::optional<CellRef> a = referenceAhead();
    if (!a) return nullptr;
    // A lone column or row is only a reference as one end of an area.
    const bool area = peek(1).kind == Lex::Colon && referenceAhead(2).has_value();
    // This is how "5" falls through to number() and "A" to the defined names.
    if (!area && (!a->hasRow || !a->hasCol)) return nullptr;
    if (!area && peek(1).kind == Lex::Open) return nullptr;  // a function named like a cell
    // A name is used from any cell of any sheet: its references say which sheet.
    if (!ixti && target_ == Target::Name)
      throw SyntaxError{at, "a sheet name before the reference (Sheet1!$A$1)"};
    take();
    std::string bytes;
    if (!area) {
      bytes.push_back(char(ixti ? kRef3d : kRef));
      if (ixti) put16(bytes, *ixti);
      put16(bytes, a->row);
      // B3 without a sheet comes out as 24 02 00 01 C0: the id, row 2, then column 1 with both
      // relative bits.
      put16(bytes, colField(a->col, a->colRel, a->rowRel));
      return token(std::move(bytes), true);
    }
    take();  // ':'
    // The dereference holds because referenceAhead(2) has already read this very item as a
    // reference.
    CellRef b = *cellOf(take().text);
    if (a->hasRow != b.hasRow || a->hasCol != b.hasCol)
      throw SyntaxError{at, "two ends of the same kind (A1:B2, A:B or 1:2)"};
    CellRef first = *a, last = b;
    if (!a->hasRow) {  // whole columns: every row, both ends relative as Excel stores them
      // A:B covers rows 0 to 0xFFFF of columns 0 and 1.
      first.row = 0, last.row = 0xFFFF;
      first.rowRel = last.rowRel = false;
    }
    if (!a->hasCol) {  // whole rows
      // 2:3 covers columns 0 to 0xFF of rows 1 and 2.
      first.col = 0, last.col = 0xFF;
      first.colRel = last.colRel = false;
    }
    bytes.push_back(char(ixti ? kArea3d : kArea));
    if (ixti) put16(bytes, *ixti);
    put16(bytes, first.row);
    put16(bytes, last.row);
    put16(bytes, colField(first.col, first.colRel, first.rowRel));
    put16(bytes, colField(last.col, last.colRel, last.rowRel));
    return token(std::move(bytes), true);
  }

  // Reads one operand. An identifier is tried as sheet prefix, reference, call, TRUE or FALSE and
  // defined name, in that order; changing it changes meanings, since a word that reads as a cell
  // must win over a name.
  ExprPtr primary() {
    Depth depth(*this);
    const Item& it = peek();
    switch (it.kind) {
      case Lex::Number: {
        if (ExprPtr r = reference(std::nullopt)) return r;  // 1:3
        return number(take());
      }
      case Lex::String: {
        const Item& s = take();
        // stringToken() writes the length as one byte, hence the limit.
        if (s.text.size() > 255) throw SyntaxError{s.at, "a string of at most 255 characters"};
        return token(stringToken(s.text), false);
      }
      case Lex::Error: {
        const Item& e = take();
        std::string bytes(1, char(kErr));
        for (const ErrorLiteral& lit : kErrors)
          if (lit.text == e.text) bytes.push_back(char(lit.code));
        return token(std::move(bytes), false);
      }
      case Lex::Open: {
        take();
        ExprPtr inner = expression();
        // Inside parentheses a comma is the union operator.
        while (peek().kind == Lex::Comma) {
          take();
          inner = binary(kUnion, std::move(inner), expression());
        }
        if (peek().kind != Lex::Close) fail("')'");
        take();
        // The parentheses stay in the tree because the emitter records them with a kParen behind
        // the inner tokens.
        auto p = std::make_unique<Expr>();
        p->kind = Node::Paren;
        p->children.push_back(std::move(inner));
        return p;
      }
      case Lex::BraceOpen:
        return arrayConstant();
      case Lex::Quoted:
      case Lex::Ident: {
        if (std::optional<uint16_t> ixti = sheetPrefix()) {
          if (ExprPtr r = reference(ixti)) return r;
          fail("a cell or area reference after the sheet name");
        }
        if (sheetName_) {
          // Emptied as it is read, or the next operand would take the name for its own.
          const uint16_t index = *std::exchange(sheetName_, std::nullopt);
          return token(nameToken(index), true);
        }
        if (ExprPtr r = reference(std::nullopt)) return r;
        if (it.kind == Lex::Quoted) fail("'!' after the sheet name");
        if (peek(1).kind == Lex::Open) return call();
        const Item& name = take();
        // TRUE followed by '(' went to call() above; only the bare word is a constant.
        if (sameNoCase(name.text, u"TRUE") || sameNoCase(name.text, u"FALSE")) {
          std::string bytes{char(kBool), char(sameNoCase(name.text, u"TRUE") ? 1 : 0)};
          return token(std::move(bytes), false);
        }
        std::optional<uint16_t> index = context_.definedName(name.text);
        if (!index)
          throw SyntaxError{name.at, "a defined name, a reference or a function (" +
                                         toUtf8(name.text) + " is none)"};
        return token(nameToken(*index), true);
      }
      default:
        fail("a value, a reference or '('");
    }
  }

  ExprPtr number(const Item& n) {
    double v = 0;
    const std::string text = toUtf8(n.text);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up; a value too large for a double, such as 1E999, is refused
    // too.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
      throw SyntaxError{n.at, "a number"};
    std::string bytes;
    // Whole numbers up to 65535 take the three-byte kInt, others the nine-byte kNum: 3 is 1E 03
    // 00, while 65536 and 2.5 are doubles. No sign arrives here, as unary() makes it a token of
    // its own.
    if (v >= 0 && v <= 65535 && v == std::floor(v)) {
      bytes.push_back(char(kInt));
      put16(bytes, uint16_t(v));
    } else {
      bytes.push_back(char(kNum));
      putDouble(bytes, v);
    }
    return token(std::move(bytes), false);
  }

  // "Hi" gives 17 02 00 48 69: id, length, option byte, characters. The caller keeps s to 255
  // characters.
  static std::string stringToken(std::u16string_view s) {
    std::string bytes{char(kStr), char(s.size())};
    appendChars(bytes, s);
    return bytes;
  }

  // Option byte and characters: one byte each when every character fits, else UTF-16LE.
  static void appendChars(std::string& out, std::u16string_view s) {
    bool wide = false;
    // A single character above 0xFF widens the whole string; U+00E9 alone still takes one byte.
    for (char16_t c : s) wide |= c > 0xFF;
    out.push_back(char(wide ? 1 : 0));
    for (char16_t c : s) {
      out.push_back(char(c & 0xFF));
      if (wide) out.push_back(char(c >> 8));
    }
  }

  ExprPtr arrayConstant() {
    const size_t at = take().at;  // '{'
    // Starts with one open row; ';' opens the next and ',' stays in the same one. A value must
    // follow each separator, so "{}" and "{1,}" are refused.
    std::vector<std::vector<std::string>> rows(1);
    while (true) {
      std::string value;
      bool negative = false;
      if (isOp(u"-") || isOp(u"+")) negative = take().text == u"-";
      const Item& v = take();
      if (v.kind == Lex::Number) {
        double d = 0;
        const std::string text = toUtf8(v.text);
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        if (ec != std::errc() || end != text.data() + text.size())
          throw SyntaxError{v.at, "a number"};
        // Each value opens with a tag byte: 1 for a number, 2 for a string, 4 for TRUE or FALSE,
        // 0x10 for an error.
        value.push_back(1);
        putDouble(value, negative ? -d : d);
      } else if (negative) {
        throw SyntaxError{v.at, "a number after the sign"};
      } else if (v.kind == Lex::String) {
        value.push_back(2);
        put16(value, uint16_t(v.text.size()));
        appendChars(value, v.text);
      } else if (v.kind == Lex::Ident &&
                 (sameNoCase(v.text, u"TRUE") || sameNoCase(v.text, u"FALSE"))) {
        value.push_back(4);
        value.push_back(char(sameNoCase(v.text, u"TRUE") ? 1 : 0));
        // Fills up to nine bytes, the size of a tagged double: tag 1, value 1, filler 7.
        value.append(7, '\0');
      } else if (v.kind == Lex::Error) {
        value.push_back(0x10);
        for (const ErrorLiteral& lit : kErrors)
          if (lit.text == v.text) value.push_back(char(lit.code));
        value.append(7, '\0');
      } else {
        throw SyntaxError{v.at, "a number, a string, TRUE, FALSE or an error value in the array"};
      }
      rows.back().push_back(std::move(value));
      // An array without its '}' fails here too, since take() then returns End.
      const Item& sep = take();
      if (sep.kind == Lex::BraceClose) break;
      if (sep.kind == Lex::Semicolon)
        rows.emplace_back();
      else if (sep.kind != Lex::Comma)
        throw SyntaxError{sep.at, "',' ';' or '}' in the array"};
    }
    const size_t cols = rows[0].size();
    for (const auto& r : rows)
      if (r.size() != cols)
        throw SyntaxError{at, "an array whose rows have the same number of values"};
    if (cols > 256 || rows.size() > 65536) throw SyntaxError{at, "an array of at most 256 columns"};
    auto e = std::make_unique<Expr>();
    e->kind = Node::Array;
    // Both counts are stored less one, so 256 columns fit in a byte. {1,2;3,4} starts with 01 01
    // 00, and the values follow row by row.
    e->arrayData.push_back(char(cols - 1));
    put16(e->arrayData, uint16_t(rows.size() - 1));
    for (const auto& r : rows)
      for (const auto& v : r) e->arrayData += v;
    return e;
  }

  // The function of a name: its id and argument counts, from the built-in table.
  static std::optional<uint16_t> functionId(std::u16string_view name) {
    // Built on the first call and kept. emplace() does not overwrite, so if two ids share a name
    // the lower one wins.
    static const std::unordered_map<std::u16string, uint16_t> ids = [] {
      std::unordered_map<std::u16string, uint16_t> m;
      for (uint16_t id = 0; id < 1024; ++id)
        if (const FunctionInfo* f = builtinFunction(id)) {
          std::u16string key(f->name);
          for (char16_t& c : key) c = upper(c);
          m.emplace(std::move(key), id);
        }
      return m;
    }();
    std::u16string key(name);
    for (char16_t& c : key) c = upper(c);
    auto it = ids.find(key);
    return it == ids.end() ? std::nullopt : std::optional<uint16_t>(it->second);
  }

  // primary() has seen the name and the '(' behind it, which is why both are taken without a test.
  ExprPtr call() {
    const Item& name = take();
    std::optional<uint16_t> id = functionId(name.text);
    if (!id) throw SyntaxError{name.at, "a built-in function (" + toUtf8(name.text) + " is none)"};
    // Not null, because functionId() returns only ids that have an entry in the table.
    const FunctionInfo& info = *builtinFunction(*id);
    take();  // '('
    auto e = std::make_unique<Expr>();
    e->kind = Node::Func;
    e->function = *id;
    // F() has no arguments, but a comma makes a place on either side: F(,) has two missing ones,
    // F(1,) a value and a missing one.
    if (peek().kind != Lex::Close) {
      while (true) {
        if (peek().kind == Lex::Comma || peek().kind == Lex::Close) {
          e->children.push_back(token(std::string(1, char(kMissArg)), false));
        } else {
          e->children.push_back(expression());
        }
        if (peek().kind == Lex::Comma) {
          take();
          continue;
        }
        if (peek().kind != Lex::Close) fail("',' or ')' in the arguments of " + toUtf8(info.name));
        break;
      }
    }
    take();  // ')'
    const size_t n = e->children.size();
    // An unknown maximum counts as 30 and an unknown minimum as 0.
    const size_t most = info.maxArgs == kUnknownCount ? 30 : info.maxArgs;
    const size_t least = info.minArgs == kUnknownCount ? 0 : info.minArgs;
    if (n < least || n > most) {
      throw SyntaxError{
          name.at, toUtf8(info.name) + " takes " +
                       (least == most ? std::to_string(least)
                                      : std::to_string(least) + " to " + std::to_string(most)) +
                       " arguments, not " + std::to_string(n)};
    }
    e->fixed = info.fixed();
    // One volatile function anywhere marks the whole formula.
    if (const FunctionClasses* c = functionClasses(*id); c && c->isVolatile) volatile_ = true;
    return e;
  }

  std::vector<Item> items_;
  size_t pos_ = 0;
  int depth_ = 0;
  bool volatile_ = false;
  std::optional<uint16_t> sheetName_;  // the name a sheet prefix turned out to qualify
  CompileContext& context_;
  Target target_;
};

// ---- the emitter ----

// A classed token with the class of its place: bits 5-6 are 1 reference, 2 value, 3 array.
char withClass(uint8_t id, char cls) {
  // kRef 0x24 becomes 0x24 for 'R', 0x44 for 'V' and 0x64 for 'A'.
  return char((id & 0x9F) | (cls == 'R' ? 0x20 : cls == 'A' ? 0x60 : 0x40));
}

// Turns the tree into postfix bytes, operands before their operator. The class a place asks for
// travels down as cls and ends in the classed tokens; the values of array constants go to extra_,
// apart from the tokens.
class Emitter {
 public:
  explicit Emitter(std::string& extra) : extra_(extra) {}

  std::string emit(const Expr& e, char cls) {
    std::string out;
    switch (e.kind) {
      case Node::Token:
        out = e.bytes;
        // Rewriting the id of an unclassed operand, such as a number, would make it a different
        // token.
        if (e.classed) out[0] = withClass(uint8_t(out[0]), cls);
        break;
      case Node::Array:
        // An array constant is no reference, so a place that asks for one gets the value class.
        out.push_back(withClass(kArray, cls == 'R' ? 'V' : cls));
        out.append(7, '\0');
        extra_ += e.arrayData;
        break;
      case Node::Paren:
        // Parentheses are transparent: the inner operand takes the class of the outer place.
        out = emit(*e.children[0], cls);
        out.push_back(char(kParen));
        break;
      case Node::Unary:
        out = emit(*e.children[0], valueOr(cls));
        out.push_back(char(e.op));
        break;
      case Node::Binary: {
        // Reference operators take references; the others values.
        const bool referenceOp = e.op == kIsect || e.op == kUnion || e.op == kRange;
        const char operand = referenceOp ? 'R' : valueOr(cls);
        out = emit(*e.children[0], operand) + emit(*e.children[1], operand);
        out.push_back(char(e.op));
        break;
      }
      case Node::Func:
        out = emitCall(e, cls);
        break;
    }
    return out;
  }

 private:
  // Array context is inherited; in any other place an operator wants values.
  static char valueOr(char cls) { return cls == 'A' ? 'A' : 'V'; }

  std::string emitCall(const Expr& e, char cls) {
    const FunctionClasses* classes = functionClasses(e.function);
    // Array context turns value arguments into arrays, while an argument the table marks as a
    // reference stays one.
    auto argClass = [&](size_t i) {
      const char c = classes ? classes->argument(i) : 'V';
      return cls == 'A' && c == 'V' ? 'A' : c;
    };
    const char result = classes ? classes->result : 'V';
    // A call has the reference class only if the place asks for it and the function's result is a
    // reference.
    const char own = cls == 'A' ? 'A' : (cls == 'R' && result == 'R') ? 'R' : 'V';
    const size_t n = e.children.size();
    std::vector<std::string> args;
    args.reserve(n);
    // All arguments are emitted before any attribute, because the jump distances below come from
    // their sizes.
    for (size_t i = 0; i < n; ++i) args.push_back(emit(*e.children[i], argClass(i)));

    std::string call;
    // Three bytes without a count, four with one; the jumps below use call.size() and hold for
    // both.
    if (e.fixed) {
      call.push_back(withClass(kFunc, own));
      put16(call, e.function);
    } else {
      call.push_back(withClass(kFuncVar, own));
      call.push_back(char(n));
      put16(call, e.function);
    }

    std::string out;
    if (e.function == kSum && n == 1) {
      // SUM of one argument is the argument and ptgAttrSum, as Excel stores it.
      out = args[0];
      out += std::string{char(kAttr), char(0x10), 0, 0};
      return out;
    }
    if (e.function == kIf) {
      // cond AttrIf(to the false branch) true AttrGoto(past the call) [false AttrGoto] IF
      const size_t falseSize = n == 3 ? args[2].size() + 4 : 0;
      out = args[0];
      out += attr(0x02, uint16_t(args[1].size() + 4));
      out += args[1];
      out += attr(0x08, uint16_t(falseSize + call.size() - 1));
      if (n == 3) {
        out += args[2];
        out += attr(0x08, uint16_t(call.size() - 1));
      }
      return out + call;
    }
    if (e.function == kChoose && n >= 2) {
      // index AttrChoose(offsets) v1 AttrGoto v2 AttrGoto ... CHOOSE
      const size_t values = n - 1;
      std::string table{char(kAttr), char(0x04)};
      put16(table, uint16_t(values));
      // Offsets count from the start of the offset table, so the first value lies behind values +
      // 1 entries of two bytes. CHOOSE(A1,1,2) gives 6, then 6 + 3 + 4 = 13, and last 20, which
      // leads to the call itself.
      size_t offset = 2 * (values + 1);
      std::vector<size_t> after(values + 1, 0);  // bytes from each value's end to the call's end
      size_t tail = call.size();
      // Runs backwards because each distance includes all later values. In the same example, with
      // a four-byte call, after holds 11 and 4, counted from behind each value's own AttrGoto.
      for (size_t i = values; i-- > 0;) {
        after[i] = tail;
        tail += args[i + 1].size() + 4;
      }
      for (size_t i = 0; i < values; ++i) {
        put16(table, uint16_t(offset));
        offset += args[i + 1].size() + 4;
      }
      put16(table, uint16_t(offset));
      out = args[0] + table;
      for (size_t i = 0; i < values; ++i) {
        out += args[i + 1];
        out += attr(0x08, uint16_t(after[i] - 1));
      }
      return out + call;
    }
    // The plain form, which also serves SUM with several arguments and CHOOSE without values.
    for (const std::string& a : args) out += a;
    return out + call;
  }

  // Four bytes in all: id, kind and a 16-bit operand. The size sums above rely on that length.
  static std::string attr(uint8_t kind, uint16_t data) {
    std::string a{char(kAttr), char(kind)};
    put16(a, data);
    return a;
  }

  std::string& extra_;
};

}  // namespace

// Runs lexer, parser and emitter in turn. SyntaxError is the only exception caught here; others
// pass to the caller.
Compiled compile(std::u16string_view text, CompileContext& context, Target target) {
  Compiled result;
  // Counts the skipped blanks and '=', to be added back to error positions: in " =1+" the fault is
  // at 2 in the cut text and so at 4 in the caller's.
  size_t offset = 0;
  while (offset < text.size() && text[offset] == u' ') ++offset;
  if (offset < text.size() && text[offset] == u'=') ++offset;
  try {
    std::vector<Item> items = lex(text.substr(offset));
    // A lone item is the End that lex() adds, so there was nothing but blanks.
    if (items.size() == 1) throw SyntaxError{0, "a formula after '='"};
    Parser parser(std::move(items), context, target);
    ExprPtr tree = parser.formula();
    Emitter emitter(result.extra);
    // A name's formula is emitted in the reference class at its root, so that it can stand for an
    // area; otherwise the root is a value.
    std::string body = emitter.emit(*tree, target == Target::Name ? 'R' : 'V');
    // The jumps in the body are relative, so these four bytes in front do not disturb them.
    if (parser.isVolatile()) result.tokens = std::string{char(kAttr), char(0x01), 0, 0};
    result.tokens += body;
    result.isVolatile = parser.isVolatile();
    // Jump distances are cut to 16 bits while emitting. Each spans bytes within the body, so one
    // that does not fit means a body over this limit, which is refused here.
    if (result.tokens.size() > 0xFFFF)
      throw SyntaxError{0, "a shorter formula (its tokens exceed 65535 bytes)"};
    result.ok = true;
  } catch (const SyntaxError& e) {
    // Drops what the emitter may already have put into tokens and extra.
    result = {};
    result.position = offset + e.at;
    result.message = e.message;
  }
  return result;
}

// Returns an empty string for a usable name, else the reason against it. All characters it admits
// pass identChar(), so lex() reads an accepted name as one Ident.
std::string definedNameProblem(std::u16string_view name) {
  if (name.empty()) return "a name needs at least one character";
  if (name.size() > 255) return "a name has at most 255 characters";
  auto letter = [](char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c >= 0xC0;
  };
  const char16_t first = name[0];
  if (!letter(first) && first != u'_' && first != u'\\')
    return "a name starts with a letter, '_' or '\\'";
  for (char16_t c : name.substr(1))
    if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'_' && c != u'.' && c != u'\\' &&
        c != u'?')
      return "a name holds only letters, digits, '_', '.', '\\' and '?'";
  if (sameNoCase(name, u"TRUE") || sameNoCase(name, u"FALSE"))
    return "TRUE and FALSE are values, not names";
  const std::string quoted = "\"" + toUtf8(name) + "\"";
  // IV1 is refused, while IW1 passes because column 257 is past the last one; a bare "AB" has no
  // row and passes too.
  if (cellOf(name) && cellOf(name)->hasRow && cellOf(name)->hasCol)
    return quoted + " is a cell reference";
  // R1C1 references: R, C, RC, R2, C3, R2C3.
  size_t i = 0;
  auto digits = [&] {
    while (i < name.size() && name[i] >= u'0' && name[i] <= u'9') ++i;
  };
  // Set once an R or C was read. Together with i at the end of the name it tells R2C3 from Rate,
  // where reading stops at the 'a'.
  bool rc = false;
  if (i < name.size() && upper(name[i]) == u'R') ++i, digits(), rc = true;
  if (i < name.size() && upper(name[i]) == u'C') ++i, digits(), rc = true;
  if (rc && i == name.size()) return quoted + " is a reference in R1C1 style";
  return {};
}

}  // namespace kelda::biff::formula
