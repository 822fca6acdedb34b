#pragma once
// Formula text as a user types it ("=SUM(A1:A10)*2") to BIFF8 tokens, as Excel compiles it:
// numbers (ptgInt for whole numbers up to 65535, else ptgNum), strings, booleans, errors, A1
// references with $, areas, whole rows and columns, 3-D references with quoted sheet names
// ('My Sheet'!A1, Sheet1:Sheet3!B2), defined names (Sheet1!Name for a name of that sheet), every
// built-in function by name with its argument-count check (ptgFunc for a fixed count, else
// ptgFuncVar; IF and CHOOSE with their ptgAttr jumps, a leading ptgAttrSemi for volatile
// functions), operators with Excel's precedence (unary minus before ^, %, &, comparisons, the space
// as intersection, the comma as union inside parentheses), parentheses as ptgParen, array
// constants, and the operand class each token needs from where it stands.
//
//   Compiled c = compile(u"=SUM(A1:A10)*2", context);
//   if (!c.ok) report(c.position, c.message);   // "at 12: expected ')'"
//
// Functions Excel added after the .xls format (IFERROR, SUMIFS ...) and add-in functions are
// refused as unknown: they need the workbook's external names, which a cell formula set by a
// host does not create.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelda::biff::formula {

// What a formula names outside itself, answered by the workbook it is compiled for.
class CompileContext {
 public:
  virtual ~CompileContext() = default;
  // The EXTERNSHEET entry of the sheets `first` to `last` of this workbook (the same name for
  // one sheet; compared without regard to case), added when there is none yet; nullopt when
  // the workbook holds no such sheet.
  virtual std::optional<uint16_t> sheetReference(std::u16string_view first,
                                                 std::u16string_view last) = 0;
  // The 1-based index of the defined name, as visible from the formula's sheet; nullopt for
  // a name the workbook does not define.
  virtual std::optional<uint16_t> definedName(std::u16string_view name) = 0;
  // The 1-based index of the name local to `sheet` ("Sheet1!Name"); nullopt when that sheet
  // has no such name.
  virtual std::optional<uint16_t> sheetName(std::u16string_view /*sheet*/,
                                            std::u16string_view /*name*/) {
    return std::nullopt;
  }
};

struct Compiled {
  bool ok = false;
  std::string tokens;  // the formula's token bytes (rgce)
  std::string extra;   // the data after them: array constants (rgcb)
  bool isVolatile = false;
  // When not ok: the 0-based position in the text and what was expected there.
  size_t position = 0;
  std::string message;
};

// What the formula is for: a cell, or a defined name, whose references name their sheet
// (Sheet1!$A$1) and whose tokens are of the reference class.
enum class Target : uint8_t { Cell, Name };

// Compiles a formula (with or without its leading '='). Bounded by the text: nesting
// deeper than kMaxDepth is refused, as Excel refuses it.
Compiled compile(std::u16string_view text, CompileContext& context, Target target = Target::Cell);

// Why a text cannot be the name of a defined name, as Excel refuses it (empty when it can):
// 1 to 255 characters, a letter, '_' or '\' first, then letters, digits, '_', '.', '\' or '?',
// and neither a cell reference (A1, R1C1, R, C) nor TRUE or FALSE.
std::string definedNameProblem(std::u16string_view name);

inline constexpr int kMaxDepth = 64;

}  // namespace kelda::biff::formula
