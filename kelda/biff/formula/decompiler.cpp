/*
 * Turns the postfix tokens of a formula back into the text a user would type. The main loop
 * measures one token at a time and hands its bytes to a dispatcher: operands push a text node,
 * while operators and calls pop their operands and push the combined node. Blank markers and the
 * reading position in the data after the tokens are kept between tokens, so the tokens must be
 * taken strictly in order. With text switched off, the same walk only counts operands, which still
 * checks that the formula is well formed. The first refused token ends the walk with a diagnostic.
 */
#include "kelda/biff/formula/decompiler.h"

#include <array>
#include <cstring>
#include <vector>

#include "kelda/biff/formula/constants.h"
#include "kelda/biff/formula/functions.h"
#include "kelda/biff/formula/text_tree.h"
#include "kelda/biff/formula/token_layout.h"

namespace kelda::biff::formula {

namespace {

constexpr std::u16string_view kFuturePrefix = u"_xlfn.";

std::u16string_view binaryOperator(uint8_t id) {
  // Indexed by distance from ptgAdd, so the order must match the token ids from ptgAdd to ptgRange
  // without a gap.
  static constexpr std::u16string_view ops[] = {u"+", u"-",  u"*", u"/",  u"^", u"&", u"<", u"<=",
                                                u"=", u">=", u">", u"<>", u" ", u",", u":"};
  return ops[id - ptgAdd];
}

std::string hex2(uint32_t v) {
  static const char digits[] = "0123456789ABCDEF";
  return {'0', 'x', digits[(v >> 4) & 0xF], digits[v & 0xF]};
}

// Blanks recorded by ptgAttr for the next token, by where they go.
struct Pending {
  // These gather over several markers and are used up by the next token that writes text, which
  // must clear them or they would appear again further on.
  std::u16string lead;   // before the next token
  std::u16string open;   // before its opening parenthesis
  std::u16string close;  // before its closing parenthesis
  bool empty() const { return lead.empty() && open.empty() && close.empty(); }
  void clear() { lead.clear(), open.clear(), close.clear(); }
};

class Decompiler {
 public:
  Decompiler(const Expression& e, const Options& o, const FormulaContext& c)
      : e_(e), o_(o), c_(c) {}

  Decompiled run() {
    const auto t = e_.tokens;
    for (at_ = 0; at_ < t.size();) {
      // A size of 0 covers both an unknown id and a token cut short; tokenKnown() tells them apart
      // for the message. Past this check the handlers get exactly one whole token, which is why
      // they index its fixed fields directly.
      const size_t size = tokenSize(o_.dialect, t, at_);
      if (size == 0)
        return fail(tokenKnown() ? "runs past the end of the tokens"
                                 : "is not a token of this version");
      if (!token(t.subspan(at_, size))) return fail(why_);
      at_ += size;
    }
    // A complete formula leaves exactly one value. No tokens at all is accepted as an empty text,
    // while tokens that leave nothing, such as a lone blank marker, are refused.
    const size_t left = depth();
    if (left != 1) {
      if (left == 0 && t.empty()) return {std::u16string(), true, {}};
      at_ = t.size();
      return fail(left == 0 ? "leave no value" : "leave more than one value");
    }
    Decompiled d;
    // Blanks still pending here had no token after them, so they end the text.
    if (o_.text) d.text = afterEquals_ + tree_.flatten(stack_.back()) + pending_.lead;
    return d;
  }

 private:
  bool tokenKnown() const {
    // Whether the id itself is one of the dialect's (the token only runs past the end).
    std::array<uint8_t, 32> probe{};  // the shortest form of a variable-size token
    // With zero bytes after the id, any length field reads as 0, so a failure here can only come
    // from the id itself.
    probe[0] = e_.tokens[at_];
    return tokenSize(o_.dialect, probe, 0) != 0;
  }

  Decompiled fail(const std::string& why) {
    Decompiled d;
    d.ok = false;
    d.text = std::u16string(kUnreadable);
    const uint8_t id = at_ < e_.tokens.size() ? e_.tokens[at_] : 0;
    // When `at_` is at the end, the fault lies with the formula as a whole and no single token is
    // named.
    d.diagnostic = at_ < e_.tokens.size()
                       ? "token " + hex2(id) + " at byte " + std::to_string(at_) + " " + why
                       : "the tokens " + why;
    return d;
  }

  bool refuse(const char* why) {
    // Only the pointer is kept, so the reason must be a literal or text held in a member; a local
    // string would be gone before run() reads it.
    why_ = why;
    return false;
  }

  uint32_t u16(std::span<const uint8_t> b, size_t at) const {
    return at + 1 < b.size() ? uint32_t(b[at] | b[at + 1] << 8) : 0;
  }

  // Pushes an operand, with the blanks recorded before it.
  void operand(std::u16string_view text) {
    // Without text, callers may pass an empty view, since only the operand count changes.
    if (!o_.text) {
      pending_.clear();
      ++count_;
      return;
    }
    tree_.text(pending_.lead);
    tree_.text(text);
    pending_.clear();
    stack_.push_back(tree_.close());
  }

  // The number of operands on the stack.
  size_t depth() const { return o_.text ? stack_.size() : count_; }

  // Takes the top `n` operands; without text only their count matters and `out` stays empty.
  bool pop(size_t n, std::vector<TextTree::Node>& out) {
    if (depth() < n) return refuse("needs more operands than the tokens before it give");
    if (!o_.text) {
      count_ -= n;
      return true;
    }
    // The operands keep the order in which they were pushed, so out[0] is the leftmost one in the
    // text.
    out.assign(stack_.end() - ptrdiff_t(n), stack_.end());
    stack_.resize(stack_.size() - n);
    return true;
  }

  // After an operator or call has taken its operands: its result, when no text is made.
  bool textless() {
    // Has to follow pop(): the operands are taken off first, then one result is counted in their
    // place. For a call with 3 arguments the count falls by 3 and rises by 1.
    if (o_.text) return false;
    ++count_;
    return true;
  }

  // NAME(args) from the top `argc` operands.
  bool call(std::u16string_view name, size_t argc) {
    std::vector<TextTree::Node> args;
    if (!pop(argc, args)) return false;
    if (textless()) return true;
    tree_.text(pending_.lead);
    tree_.text(pending_.open);
    tree_.text(name);
    tree_.text(u"(");
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) tree_.text(u",");
      tree_.child(args[i]);
    }
    tree_.text(pending_.close);
    tree_.text(u")");
    pending_.clear();
    stack_.push_back(tree_.close());
    return true;
  }

  // A call through the extension slot: the first operand is the function's name.
  bool extensionCall(size_t argc) {
    if (argc == 0) return refuse("calls the extension slot without a function name");
    std::vector<TextTree::Node> args;
    // All operands come off because the name lies beneath the arguments. The arguments then go
    // back for call() to take: with _xlfn.IFERROR, A1 and 0 on the stack and a count of 3, the
    // result is IFERROR(A1,0) with a count of 2.
    if (!pop(argc, args)) return false;
    if (textless()) return true;
    std::u16string name = tree_.flatten(args[0]);
    if (name.starts_with(kFuturePrefix)) name.erase(0, kFuturePrefix.size());
    for (size_t i = 1; i < args.size(); ++i) stack_.push_back(args[i]);
    return call(name, argc - 1);
  }

  bool function(uint16_t id, size_t argc, bool command, bool fixed) {
    // Commands and functions are numbered separately, so this flag must be looked at before the id
    // is compared with any function number.
    if (command) {
      const auto name = commandName(id);
      if (name.empty()) return refuse("calls a command that does not exist");
      return call(name, argc);
    }
    if (id == kExtensionSlot) {
      if (fixed) return refuse("calls the extension slot without an argument count");
      return extensionCall(argc);
    }
    const FunctionInfo* f = builtinFunction(id);
    if (!f || f->name.empty()) return refuse("calls a function that does not exist");
    if (fixed) {
      if (!f->fixed()) {
        // Kept in a member because refuse() stores only a pointer to the characters.
        detail_ = "calls " + std::string(f->name.begin(), f->name.end()) +
                  ", whose argument count varies, without a count";
        return refuse(detail_.c_str());
      }
      // The token carries no count, so the one passed in is replaced; for a fixed function the
      // minimum is the exact count.
      argc = f->minArgs;
    }
    return call(f->name, argc);
  }

  std::u16string sheetPrefix(const SheetSpan& s) const {
    switch (s.kind) {
      case SheetSpan::Kind::Sheets: {
        const std::u16string sheets =
            s.last.empty() || s.last == s.first ? s.first : s.first + u":" + s.last;
        // A single pair of quotes encloses book and sheets together, so one part that needs quotes
        // is enough to quote the whole: [Book.xls]My Sheet becomes '[Book.xls]My Sheet'!.
        const bool quote = needsQuotes(s.first) || (!s.last.empty() && needsQuotes(s.last)) ||
                           (!s.book.empty() && needsQuotes(s.book));
        std::u16string inner = s.book.empty() ? sheets : u"[" + s.book + u"]" + sheets;
        return (quote ? quotedAll(inner) : inner) + u"!";
      }
      case SheetSpan::Kind::Workbook:
        return s.book.empty() ? std::u16string() : quotedName(s.book) + u"!";
      default:
        // The error text already ends in '!', so it serves as the prefix as it is: followed by A1
        // it reads #REF!A1.
        return u"#REF!";
    }
  }

  static std::u16string quotedAll(std::u16string_view s) {
    std::u16string out = u"'";
    for (char16_t ch : s) {
      // A quote inside the name is doubled so that it does not end the quoted part: It's becomes
      // 'It''s'.
      if (ch == u'\'') out += u'\'';
      out += ch;
    }
    return out + u"'";
  }

  std::u16string nameText(const std::optional<NameText>& n) const {
    if (!n) return u"#REF!";
    if (!n->book.empty()) return quotedName(n->book) + u"!" + n->name;
    // A name local to the formula's own sheet stays bare; one local to another sheet needs that
    // sheet in front to be found.
    if (n->sheet >= 0 && n->sheet != o_.sheet) return quotedName(n->sheetName) + u"!" + n->name;
    return n->name;
  }

  void reference(const std::u16string& prefix, std::span<const uint8_t> b, size_t at, bool area,
                 bool offsets) {
    if (!o_.text) {
      operand({});
      return;
    }
    ReferenceReader rr{o_.dialect, o_.base, offsets};
    std::u16string s = prefix;
    if (area)
      appendArea(s, rr.area(b, at), o_.dialect, o_.style);
    else
      appendCell(s, rr.cell(b, at), o_.style);
    operand(s);
  }

  bool attr(std::span<const uint8_t> b) {
    const uint8_t bits = b[1];
    // BIFF2 has one data byte, so the blank count taken from the high byte below is 0 there.
    const uint32_t data = o_.dialect == Dialect::Biff2 ? b[2] : u16(b, 2);
    if (bits & attrSum) {
      // A one-argument SUM.
      return function(4, 1, false, false);
    }
    if (bits & attrSpace) {
      // Leaves before the kind is looked at, so an unknown kind is refused only when blanks are
      // wanted.
      if (!o_.spaces) return true;
      const uint8_t kind = uint8_t(data & 0xFF), count = uint8_t(data >> 8);
      // The low byte is the kind and the high byte the count. Kinds 0 to 5 form pairs that share a
      // place, the odd one standing for line breaks: 0x0304 is kind 4, count 3, so three spaces
      // before the closing parenthesis.
      const bool breaks = kind & 1;
      const std::u16string blanks(count, breaks ? u'\n' : u' ');
      switch (kind) {
        case 0:
        case 1:
          pending_.lead += blanks;
          break;
        case 2:
        case 3:
          pending_.open += blanks;
          break;
        case 4:
        case 5:
          pending_.close += blanks;
          break;
        case 6:
          afterEquals_ += blanks;
          break;
        default:
          return refuse("records blanks of an unknown kind");
      }
    }
    // Volatile, IF, CHOOSE and jump markers only steer the evaluation.
    return true;
  }

  bool token(std::span<const uint8_t> b) {
    const uint8_t id = b[0], base = baseOf(id);
    const Dialect d = o_.dialect;
    const bool wide = wideCells(d);
    switch (base) {
      case ptgExp:
        return refuse("points to a shared or array formula the file does not hold");
      case ptgTbl:
        return refuse("points to a data table the file does not hold");
      case ptgAdd:
      case ptgSub:
      case ptgMul:
      case ptgDiv:
      case ptgPower:
      case ptgConcat:
      case ptgLt:
      case ptgLe:
      case ptgEq:
      case ptgGe:
      case ptgGt:
      case ptgNe:
      case ptgIsect:
      case ptgUnion:
      case ptgRange: {
        std::vector<TextTree::Node> ab;
        if (!pop(2, ab)) return false;
        if (textless()) return true;
        // The blanks belong to the operator, so they go between the left operand and its sign. No
        // parentheses are added for precedence, since the tokens carry them as ptgParen.
        tree_.child(ab[0]);
        tree_.text(pending_.lead);
        tree_.text(binaryOperator(base));
        tree_.child(ab[1]);
        pending_.clear();
        stack_.push_back(tree_.close());
        return true;
      }
      case ptgUplus:
      case ptgUminus:
      case ptgPercent:
      case ptgParen: {
        std::vector<TextTree::Node> a;
        if (!pop(1, a)) return false;
        if (textless()) return true;
        // Percent is the one sign here that follows its operand, so its blanks come after the
        // operand too.
        if (base == ptgPercent) {
          tree_.child(a[0]);
          tree_.text(pending_.lead);
          tree_.text(u"%");
        } else if (base == ptgParen) {
          tree_.text(pending_.lead);
          tree_.text(pending_.open);
          tree_.text(u"(");
          tree_.child(a[0]);
          tree_.text(pending_.close);
          tree_.text(u")");
        } else {
          tree_.text(pending_.lead);
          tree_.text(base == ptgUplus ? u"+" : u"-");
          tree_.child(a[0]);
        }
        pending_.clear();
        stack_.push_back(tree_.close());
        return true;
      }
      case ptgMissArg:
        // An omitted argument still has to occupy a place on the stack, or the argument count of
        // the call would take in an operand that is not its own: IF(A1,,2) has three.
        operand(u"");
        return true;
      case ptgStr: {
        if (!o_.text) {
          operand({});
          return true;
        }
        std::u16string s;
        if (d == Dialect::Biff8) {
          // The count is in characters and the low flag bit selects two bytes for each; characters
          // start at byte 3, after id, count and flags.
          const size_t n = b[1];
          const bool w = b[2] & 1;
          for (size_t i = 0; i < n; ++i) s += w ? char16_t(u16(b, 3 + 2 * i)) : char16_t(b[3 + i]);
        } else {
          s = c_.text8(b.subspan(2));
        }
        std::u16string lit;
        appendStringLiteral(lit, s);
        operand(lit);
        return true;
      }
      case ptgElf:
        // A natural-language label: the range it stands for follows as an area token.
        if (b[1] == 0x0A || b[1] == 0x10) return true;
        return refuse("is a natural-language label, which is not read");
      case ptgAttr:
        return attr(b);
      case ptgSheet:
      case ptgEndSheet:
        return refuse("is an external reference of a version before BIFF5, which is not read");
      case ptgErr: {
        const auto e = errorText(b[1]);
        if (e.empty()) return refuse("holds an unknown error code");
        operand(e);
        return true;
      }
      case ptgBool:
        operand(b[1] ? u"TRUE" : u"FALSE");
        return true;
      case ptgInt: {
        if (!o_.text) {
          operand({});
          return true;
        }
        const std::string s = std::to_string(u16(b, 1));
        operand(std::u16string(s.begin(), s.end()));
        return true;
      }
      case ptgNum: {
        if (!o_.text) {
          operand({});
          return true;
        }
        double v;
        // Copied because the 8 bytes follow the id at an offset that need not be aligned for a
        // double.
        std::memcpy(&v, b.data() + 1, 8);
        operand(numberText(v));
        return true;
      }
      case ptgArray: {
        // Read even when no text is made: this checks the constant and moves `extraAt_` past it,
        // so that the next array token finds its own data.
        std::u16string s;
        if (!appendArrayConstant(s, e_.extra, extraAt_, d,
                                 [&](std::span<const uint8_t> t) { return c_.text8(t); }))
          return refuse("has no readable array constant after the tokens");
        operand(s);
        return true;
      }
      case ptgFunc: {
        // The token's length tells the width of the function number: one byte in a token of 2
        // bytes, otherwise two.
        const uint16_t fid = b.size() == 2 ? b[1] : uint16_t(u16(b, 1));
        return function(fid, 0, false, true);
      }
      case ptgFuncVar: {
        const size_t argc = b[1] & 0x7F;
        if (b.size() == 3) return function(b[2], argc, false, false);
        // The top bit marks a command and the other 15 bits are its number, so 0x8003 is command 3
        // and 0x0003 function 3.
        const uint32_t tab = u16(b, 2);
        return function(uint16_t(tab & 0x7FFF), argc, tab & 0x8000, false);
      }
      case ptgFuncCE:
        return function(b[2], b[1] & 0x7F, true, false);
      case ptgName:
        // The name is looked up only for text, so a name that cannot be found never makes the
        // formula fail.
        operand(o_.text ? nameText(c_.definedName(u16(b, 1))) : u"");
        return true;
      case ptgRef:
      case ptgRefN:
        reference({}, b, 1, false, base == ptgRefN);
        return true;
      case ptgArea:
      case ptgAreaN:
        reference({}, b, 1, true, base == ptgAreaN);
        return true;
      case ptgRefErr:
      case ptgAreaErr:
        operand(u"#REF!");
        return true;
      case ptgMemArea: {
        // The cached ranges of a constant reference lie in the data after the tokens: a
        // count, then ranges of 8 bytes (6 before BIFF8, whose columns take one byte).
        const size_t left = e_.extra.size() - std::min(extraAt_, e_.extra.size());
        // Only the position moves, as this token gives no operand. Two BIFF8 ranges take 2 + 8 * 2
        // = 18 bytes; if fewer are left, the position stops at the end and a later array constant
        // is refused.
        const size_t n = left >= 2 ? u16(e_.extra, extraAt_) : 0, range = wide ? 8 : 6;
        extraAt_ = left >= 2 + range * n ? extraAt_ + 2 + range * n : e_.extra.size();
        return true;
      }
      case ptgMemErr:
      case ptgMemNoMem:
      case ptgMemFunc:
      case ptgMemAreaN:
      case ptgMemNoMemN:
        // The subexpression that follows renders itself.
        return true;
      case ptgNameX:
        // Before BIFF8 the sheet index is signed and has to be widened with its sign; the name
        // index then sits at byte 11 instead of 3.
        if (!o_.text)
          operand({});
        else if (wide)
          operand(nameText(c_.externalName(int32_t(u16(b, 1)), u16(b, 3))));
        else
          operand(nameText(c_.externalName(int16_t(u16(b, 1)), u16(b, 11))));
        return true;
      case ptgRef3d:
      case ptgArea3d:
      case ptgRefErr3d:
      case ptgAreaErr3d: {
        if (!o_.text) {
          operand({});
          return true;
        }
        // BIFF8 keeps the sheets behind one index, so the cell starts at byte 3. Earlier tokens
        // also carry two tab indexes at bytes 11 and 13, which puts the cell at byte 15.
        const SheetSpan span =
            wide ? c_.xti(uint16_t(u16(b, 1)))
                 : c_.externSheet(int16_t(u16(b, 1)), uint16_t(u16(b, 11)), uint16_t(u16(b, 13)));
        const std::u16string prefix = sheetPrefix(span);
        if (base == ptgRefErr3d || base == ptgAreaErr3d)
          operand(prefix + u"#REF!");
        else
          reference(prefix, b, wide ? 3 : 15, base == ptgArea3d, false);
        return true;
      }
      default:
        return refuse("is not a token of this version");
    }
  }

  const Expression& e_;
  const Options& o_;
  const FormulaContext& c_;
  TextTree tree_;
  // Used only when text is made, as `count_` is only without it; depth() hides which of the two
  // applies.
  std::vector<TextTree::Node> stack_;
  size_t count_ = 0;  // the stack's depth when no text is made
  Pending pending_;
  std::u16string afterEquals_;
  size_t at_ = 0;
  // Shared by array constants and cached ranges, and moves only forward, so every token that owns
  // data there must step over it.
  size_t extraAt_ = 0;
  const char* why_ = "";
  std::string detail_;  // a reason made for the token at hand
};

}  // namespace

Decompiled decompile(const Expression& expression, const Options& options,
                     const FormulaContext& context) {
  return Decompiler(expression, options, context).run();
}

}  // namespace kelda::biff::formula
