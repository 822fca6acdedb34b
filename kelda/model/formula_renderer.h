#pragma once
// Formula text for the model: the reader installs the renderer that knows the token
// layouts, and the cell's Formula property, the names, the XML export and the tools
// ask it for text.
#include <cstdint>
#include <string>

#include "kelda/model/formula_source.h"

namespace kelda {

class CXLSReadWrite;
class SheetFormulas;

enum class FormulaStyle : uint8_t { A1, R1C1 };

struct FormulaText {
  std::u16string text;  // "=..." ("{=...}" for array and table cells), or "=#UNREADABLE!"
  bool ok = true;
  std::string diagnostic;  // why the tokens could not be read
};

class FormulaRenderer {
 public:
  virtual ~FormulaRenderer() = default;
  // The formula of the cell at row, col of a sheet; text empty when it has none.
  virtual FormulaText cellFormula(const CXLSReadWrite& book, const SheetFormulas& sheet,
                                  uint16_t row, uint8_t col, FormulaStyle style) const = 0;
  // The formula of a defined name ("=Sheet1!$A$1").
  virtual FormulaText nameFormula(const CXLSReadWrite& book, const FormulaSource& source) const = 0;
};

}  // namespace kelda
