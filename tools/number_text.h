#pragma once
// Numbers as text without the locale: integers, and doubles in the shortest form
// that reads back as the same value ("0.1", "1e+15", "-2.5").
#include <cstdint>
#include <string>

namespace kelda::tools {

std::string integerText(int64_t value);
std::string numberText(double value);

}  // namespace kelda::tools
