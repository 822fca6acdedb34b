/*
 * Both functions format into a stack buffer with std::to_chars and return the part used.
 */
#include "tools/number_text.h"

#include <charconv>

namespace kelda::tools {

std::string integerText(int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters.
  char buffer[24];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

std::string numberText(double value) {
  if (value == 0) return "0";  // also for -0
  // The shortest form needs at most 24 characters.
  char buffer[32];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

}  // namespace kelda::tools
