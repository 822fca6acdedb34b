#pragma once
// The function table of the formula tokens: built-in functions by id with their
// argument counts, and the macro-sheet command equivalents by id.
#include <cstdint>
#include <string_view>

namespace kelda::biff::formula {

// An argument count the sources do not give.
constexpr uint8_t kUnknownCount = 255;
// The id through which add-in, user-defined and newer functions are called: the first
// argument is the function's name.
constexpr uint16_t kExtensionSlot = 255;

struct FunctionInfo {
  std::u16string_view name;
  uint8_t minArgs;  // kUnknownCount when not known
  uint8_t maxArgs;
  // Whether a call with a fixed argument count (a token without a count) can be read.
  bool fixed() const { return minArgs == maxArgs && minArgs != kUnknownCount; }
};

// The built-in function with this id; null for an id outside the table and for the
// extension slot.
const FunctionInfo* builtinFunction(uint16_t id);
// The name of a command equivalent; empty for an id that names none.
std::u16string_view commandName(uint16_t id);

}  // namespace kelda::biff::formula
