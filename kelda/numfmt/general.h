#pragma once
// The General number format: a number in at most 11 characters (the minus sign not
// counted) as the application shows it in a cell of standard width. Integers up to
// 11 digits and decimals rounded to fit are shown as they are; a number that does
// not fit, or that would show fewer significant digits than in scientific form, is
// shown in scientific form with up to 6 significant digits (1.23457E+11, 1E-10).
#include <string>

namespace kelda::numfmt {

// Appends the General text of a number; "#NUM!" for infinities and NaN.
void appendGeneral(double value, std::string& out);

}  // namespace kelda::numfmt
