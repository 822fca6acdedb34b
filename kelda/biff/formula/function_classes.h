#pragma once
// The operand classes of the built-in functions, which a compiled formula's tokens carry:
// a reference passed where a function takes a reference is a reference token (class R), where
// it takes a value a value token (V), where it takes an array an array token (A).
#include <cstddef>
#include <cstdint>

namespace kelda::biff::formula {

struct FunctionClasses {
  uint16_t id;
  char result;            // 'R', 'V' or 'A'
  const char* arguments;  // one letter per argument; the last repeats for further ones
  bool isVolatile;        // recalculated on every change: its formulas start with ptgAttrSemi

  char argument(size_t index) const {
    size_t n = 0;
    while (arguments[n]) ++n;
    if (n == 0) return 'V';
    return arguments[index < n ? index : n - 1];
  }
};

// The classes of a built-in function; null for an id the table gives none for.
const FunctionClasses* functionClasses(uint16_t id);

}  // namespace kelda::biff::formula
