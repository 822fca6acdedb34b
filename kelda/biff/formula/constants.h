#pragma once
// The text of the constants in formulas: numbers, strings, error codes, and the
// array constants whose values follow the tokens.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kelda/biff/formula/dialect.h"

namespace kelda::biff::formula {

// A number as Excel shows it in a formula: at most 15 significant digits, with an
// exponent ("1E+21", "1E-10") for very large and very small values.
std::u16string numberText(double value);
// "#DIV/0!" ...; empty for a code that names no error.
std::u16string_view errorText(uint8_t code);
// The text between double quotes, its double quotes doubled.
void appendStringLiteral(std::u16string& out, std::u16string_view text);

// Decodes 8-bit text in the file's code page.
using Text8 = std::function<std::u16string(std::span<const uint8_t>)>;

// Reads one array constant from the data after the tokens, starting at `at`, and
// appends "{1,2;3,4}"; moves `at` past it. Nothing when the data ends early or holds a
// value of an unknown kind.
bool appendArrayConstant(std::u16string& out, std::span<const uint8_t> extra, size_t& at,
                         Dialect dialect, const Text8& text8);

}  // namespace kelda::biff::formula
