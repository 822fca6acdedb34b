#pragma once
// BIFF8 formula records for tests that build workbooks as records: a FORMULA record, and the
// globals of a workbook whose formulas refer beyond their sheet (SUPBOOK, EXTERNNAME,
// EXTERNSHEET and NAME records).
#include <cstdint>
#include <string_view>

#include "tests/support/record_builder.h"

namespace kelda::test {

// A FORMULA record of BIFF8: the cell, a number result (or tagged result bytes given as
// `value`), the flags and the tokens.
void formulaRecord(RecordBuilder& b, uint16_t row, uint16_t col, double value,
                   std::string_view tokens, uint16_t flags = 0);

// The globals: sheets "Data" and "My Sheet"; SUPBOOKs this workbook, the add-ins (with
// BIN2DEC) and Book.xls (sheet "S"); EXTERNSHEET entries 0 Data, 1 My Sheet, 2 the add-ins
// and 3 Book.xls!S; names Tax (='My Sheet'!$A$1) and Local (Data's own, =Data!$B$1,
// hidden). Then the first sheet's BOF.
RecordBuilder linkedGlobals();

}  // namespace kelda::test
