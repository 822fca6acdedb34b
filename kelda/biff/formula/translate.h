#pragma once
// Formula tokens of any file version as BIFF8 tokens, for a workbook written as BIFF8.
//
//   Translation t = toBiff8(source, book.formulaLinks, target);
//   if (t.ok) writeFormula(t.tokens, t.extra); else writeValue(), count(t.reason);
//
// Every token keeps its operand class. References get BIFF8's field layout (16-bit rows, the
// relative flags in the column field); BIFF5/BIFF7 3-D references and external names, whose
// sheets the EXTERNSHEET records name, become BIFF8 tokens whose EXTERNSHEET index (ixti) and
// NAME index the target of the write hands out; function ids widen to two bytes and BIFF2-BIFF3
// command tokens become ptgFuncVar with the command flag; 8-bit strings are decoded in the
// file's code page; the jump distances of IF and CHOOSE and the lengths of ptgMem*
// subexpressions are measured again, since tokens change size; array constants and cached
// ranges after the tokens take BIFF8's layout. BIFF8 tokens keep their layout and only have
// their indexes rewritten.
//
// A formula that cannot be translated faithfully (damaged or unreadable tokens, a token of a
// kind that is not translated, a sheet or name the file does not hold or the target refuses)
// gives ok = false and a reason that names the kind of trouble, without byte positions, so
// that the reasons can be counted. The work and the output are bounded by the input: the
// output is at most 4 bytes per input byte, plus a few.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelda/model/formula_links.h"
#include "kelda/model/formula_source.h"

namespace kelda::biff::formula {

// The workbook being written answers what BIFF8 tokens index.
class TranslationTarget {
 public:
  // Sheet positions with a meaning of their own.
  static constexpr uint16_t kWholeBook = 0xFFFE;     // the workbook itself, no sheet
  static constexpr uint16_t kDeletedSheet = 0xFFFF;  // a sheet that was deleted (#REF!)

  virtual ~TranslationTarget() = default;
  // The EXTERNSHEET index (ixti) of the sheets first..last (0-based positions in links.tabs
  // order) of this workbook; both kWholeBook for the book itself, both kDeletedSheet for a
  // deleted sheet; nullopt when it cannot be given.
  virtual std::optional<uint16_t> ownSheets(uint16_t first, uint16_t last) = 0;
  // The ixti of sheets of another workbook, by its path (ExternalBook::path, which tells it
  // from a file of the same name in another folder) and sheet names; both sheet names empty
  // for the book alone.
  virtual std::optional<uint16_t> externalSheets(std::u16string_view book,
                                                 std::u16string_view first,
                                                 std::u16string_view last) = 0;
  // The written NAME index (1-based) of the read file's defined name `index` (1-based).
  virtual std::optional<uint16_t> definedName(uint16_t index) = 0;
  // The written (ixti, 1-based EXTERNNAME index) of an external or add-in name of the read
  // file, given as the read tokens identify it: BIFF8 the ixti and the index under its
  // SUPBOOK; BIFF5/BIFF7 the signed EXTERNSHEET index and the index under that record.
  virtual std::optional<std::pair<uint16_t, uint16_t>> externalName(int32_t readSheetRef,
                                                                    uint16_t index) = 0;
};

struct Translation {
  bool ok = false;
  std::vector<uint8_t> tokens;  // rgce
  std::vector<uint8_t> extra;   // rgcb: array constants and cached ranges, in token order
  std::string reason;           // why not, when !ok
};

// Any version's tokens to BIFF8. A data table holds no tokens (its inputs are cells) and
// translates to empty tokens.
Translation toBiff8(const FormulaSource& source, const FormulaLinks& links,
                    TranslationTarget& target);

}  // namespace kelda::biff::formula
