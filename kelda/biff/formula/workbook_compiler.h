#pragma once
// The compiler the model uses for formulas a host sets: the text compiled against the
// workbook's sheets (3-D references become EXTERNSHEET entries of this workbook's SUPBOOK,
// added when missing) and its defined names (the Names collection, as seen from the
// formula's sheet).
#include "kelda/model/formula_compiler.h"
#include "kelda/model/formula_links.h"

namespace kelda::biff {

const FormulaCompiler& workbookFormulaCompiler();

// Installs the renderer and the compiler of BIFF formulas in a workbook's links.
void useWorkbookFormulas(FormulaLinks& links);

}  // namespace kelda::biff
