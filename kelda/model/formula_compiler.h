#pragma once
// Formula text to tokens for the model: the cell's Formula setter and Names.Add ask the
// compiler installed in the workbook's formula links (the BIFF layer's, for read and for
// new workbooks alike), which adds to those links the sheets and names a formula refers to.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kelda/model/formula_source.h"

namespace kelda {

class CXLSReadWrite;

struct CompiledFormula {
  std::shared_ptr<FormulaSource> source;  // null when the text does not compile
  // When it does not: the 0-based position in the text and what was expected there.
  size_t position = 0;
  std::string message;
  // The position among the link tables' sheets of the sheet compiled for, -1 for none.
  int32_t tab = -1;
};

class FormulaCompiler {
 public:
  enum class Use : uint8_t {
    Cell,  // a cell's formula
    Name,  // a defined name's formula: references with their sheet, of the reference class
  };
  virtual ~FormulaCompiler() = default;
  // Compiles the text for a cell of the sheet named `sheet` (or a name local to it; empty
  // for a workbook-wide name). Names a formula uses are those visible from that sheet. The
  // link tables are changed only when the text compiles.
  virtual CompiledFormula compile(CXLSReadWrite& book, std::u16string_view sheet,
                                  std::u16string_view text, Use use) const = 0;
  // Why a text cannot be a defined name's name (empty when it can): Excel's rules.
  virtual std::string nameProblem(std::u16string_view name) const = 0;
};

}  // namespace kelda
