#pragma once
// The workbook records that formulas refer to: the sheet names in file order, the
// other workbooks, add-ins and links (SUPBOOK with their EXTERNNAMEs), the BIFF8
// EXTERNSHEET table, and the EXTERNSHEET records of earlier versions. Kept as read;
// the formula text is made from them when asked for.
#include <cstdint>
#include <string>
#include <vector>

namespace kelda {

class FormulaCompiler;
class FormulaRenderer;

struct ExternalName {
  std::u16string name;
  uint16_t flags = 0;
};

// A SUPBOOK: this workbook, the add-in functions, another workbook, or a DDE/OLE link.
struct ExternalBook {
  enum class Kind : uint8_t { Self, AddIn, External, Link };
  Kind kind = Kind::Self;
  std::u16string path;      // as stored, the path codes made plain
  std::u16string fileName;  // the file name alone
  std::vector<std::u16string> sheets;
  std::vector<ExternalName> names;
};

// One BIFF8 EXTERNSHEET entry: a SUPBOOK and a range of its sheets (0xFFFE: the book
// itself, 0xFFFF: a deleted sheet).
struct SheetRange {
  uint16_t book = 0;
  uint16_t first = 0, last = 0;
};

// One EXTERNSHEET record of BIFF2-BIFF7.
struct ExternSheet {
  enum class Kind : uint8_t {
    External,  // a sheet (or, without one, the whole) of another workbook
    OwnSheet,  // the sheet the formula is on
    Sheet,     // a sheet of this workbook, by name
    Workbook,  // this workbook, no sheet
  };
  Kind kind = Kind::Workbook;
  std::u16string book;   // External: the file name
  std::u16string sheet;  // External and Sheet
  std::vector<ExternalName> names;
  std::u16string path;  // External: the document's path, the codes made plain (empty: `book`)
};

// The path that tells one external document from another: links to files of the same
// name in other folders are links to other files.
inline const std::u16string& documentPath(const ExternSheet& e) {
  return e.path.empty() ? e.book : e.path;
}

// A NAME record as formulas count them (1-based, in file order).
struct DefinedName {
  std::u16string name;
  int32_t sheet = -1;  // 0-based sheet of a sheet-local name, else -1
};

struct FormulaLinks {
  std::vector<std::u16string> tabs;  // sheet names in BOUNDSHEET order
  // By tab, true for a sheet the workbook did not take from the file (a chart, macro or
  // dialog sheet): formulas show it by its name, though it is not there to follow.
  std::vector<bool> unkeptTabs;
  std::vector<DefinedName> definedNames;
  std::vector<ExternalBook> books;
  std::vector<SheetRange> sheetRanges;
  std::vector<ExternSheet> externSheets;
  uint32_t codePage = 0;  // of 8-bit text in the tokens (0: the process-wide page)
  // What turns the kept formulas into text, and text into formulas; installed by the
  // reader and the control, and kept when the tables are emptied.
  const FormulaRenderer* renderer = nullptr;
  const FormulaCompiler* compiler = nullptr;

  void clear() {
    const FormulaRenderer* r = renderer;
    const FormulaCompiler* c = compiler;
    *this = FormulaLinks();
    renderer = r;
    compiler = c;
  }
};

}  // namespace kelda
