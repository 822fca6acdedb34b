#pragma once
// Formula tokens to the text Excel shows in its formula bar (without the leading "="),
// in A1 style or, for the XML export, in R1C1 style.
//
//   Decompiled d = decompile({tokens, extra}, {Dialect::Biff8, {row, col}}, context);
//   if (!d.ok) log(d.diagnostic);   // d.text is then kUnreadable
//
// Parentheses come only from the tokens (ptgParen), as Excel stores the ones typed;
// spaces and line breaks recorded by ptgAttr are kept unless `spaces` is off. Every
// read is bounded by the token bytes and the data after them; tokens that cannot be
// read (damaged, or unknown in the dialect) give kUnreadable and a diagnostic naming
// the token and its position, never a partial text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kelda/biff/formula/context.h"
#include "kelda/biff/formula/dialect.h"
#include "kelda/biff/formula/references.h"

namespace kelda::biff::formula {

// The text of a formula whose tokens cannot be read.
inline constexpr std::u16string_view kUnreadable = u"#UNREADABLE!";

struct Expression {
  std::span<const uint8_t> tokens;
  std::span<const uint8_t> extra;  // the data after the tokens (array constants, ...)
};

struct Options {
  Dialect dialect = Dialect::Biff8;
  BaseCell base;  // the cell the formula is read at
  Style style = Style::A1;
  bool spaces = true;  // the blanks and line breaks recorded in the tokens
  int32_t sheet = -1;  // 0-based sheet the formula lies on (sheet-local names)
  // Off: only whether the tokens can be read (and why not) is found, and no text is made,
  // which costs a fraction of making it.
  bool text = true;
};

struct Decompiled {
  std::u16string text;
  bool ok = true;
  std::string diagnostic;  // why the tokens could not be read
};

Decompiled decompile(const Expression& expression, const Options& options,
                     const FormulaContext& context);

}  // namespace kelda::biff::formula
