#pragma once
// What `kelda info` reports about a workbook file: its container, BIFF version,
// whether it is encrypted, the workbook tables and, per sheet, the used range and
// the counts of cells by kind, formulas, merged ranges, hyperlinks, comments and pictures,
// and what the file holds that the model does not keep (charts, data validation, a VBA
// project ...).
#include <cstddef>
#include <string>
#include <vector>

#include "kelda/model/cell_value.h"
#include "kelda/model/unkept_features.h"

#include "kelda/biff/reader/xls_read.h"
#include "kelda/platform/diagnostics.h"

namespace kelda {
class CKeldaCtrl;
}

namespace kelda::tools {

struct SheetSummary {
  std::string name;
  std::string usedRange;   // "A1:D20", empty for a sheet without cells
  std::string visibility;  // "visible", "hidden" or "very hidden"
  size_t blanks = 0, numbers = 0, texts = 0, booleans = 0, errors = 0, formulas = 0;
  size_t mergedRanges = 0, hyperlinks = 0, comments = 0, pictures = 0;
  // Cells holding a formula (whatever their cached result), the shared, array and
  // data-table formulas among them, and the formulas whose tokens cannot be read.
  size_t formulaCells = 0, sharedFormulas = 0, arrayFormulas = 0, tables = 0, unreadable = 0;
  std::vector<std::string> unreadableCells;  // the first few: "B7: why"
};

struct WorkbookSummary {
  std::string file;
  std::string container;  // "compound document, stream Workbook", "plain BIFF file", ...
  std::string version;    // "BIFF8"
  biff::crypto::Encryption encryption;  // kind None: not encrypted
  bool closed = false;                  // encrypted and not opened: only the above is known
  bool dateSystem1904 = false;
  size_t fonts = 0, cellFormats = 0, styles = 0, numberFormats = 0, names = 0;
  std::vector<SheetSummary> sheets;
  int32_t selectedSheet = 0;  // the workbook window's selected sheet, zero-based
  Diagnostics diagnostics;    // what the read met and went past
  UnkeptFeatures unkept;      // what the file holds that the model does not keep
};

// Worksheet.Visible as `info` names it: "visible", "hidden" or "very hidden".
std::string visibilityName(int32_t visible);

// The container as `info` names it.
std::string containerName(XLSContainer container);

// The summary of a workbook read into `ctl` with `result` (an encrypted file that stayed
// closed: only the container, version and encryption are known). The diagnostics are moved
// out of `result`.
WorkbookSummary summarize(const std::string& path, CKeldaCtrl& ctl, biff::ReadResult& result);

std::string summaryText(const WorkbookSummary& s);
std::string summaryJson(const WorkbookSummary& s);

}  // namespace kelda::tools
