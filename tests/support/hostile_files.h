#pragma once
// Workbook streams (plain BIFF8) that are small on disk but cost far more than their size to
// a careless reader or export, made at any scale: the tests read them at a scale that shows
// the cost in counts, the benchmarks at full size, and the fuzz regressions replay them.
#include <cstddef>
#include <string>
#include <vector>

namespace kelda::test {

// `records` ROW records for row 0 (each spanning columns 0-255), then a NUMBER in each of
// `cells` columns of row 0.
std::string repeatedRowRecords(size_t records, size_t cells);

// `ranges` merged ranges, each one column wide from row 1 to row 65534, and `records` ROW
// records alternating between row 0 and row 65535, which hold a NUMBER in every column.
std::string tallMergesAndAlternatingRows(size_t ranges, size_t records);

// `objects` OBJ records with a note structure (object ids 1 to `objects`), then `notes` NOTE
// records naming object ids no OBJ has.
std::string unmatchedNotes(size_t objects, size_t notes);

// `sheets` worksheets (BOUNDSHEET offsets right), each holding `cellsPerSheet` NUMBER cells.
std::string manySheets(size_t sheets, size_t cellsPerSheet);

// Sheets named `names` in BOUNDSHEET order whose substreams come in the reverse order, each
// holding one NUMBER at A1 with its BOUNDSHEET position (0, 1, ...) as the value. With
// `wrongOffset`, the first BOUNDSHEET's offset points nowhere.
std::string sheetsOutOfOrder(const std::vector<std::u16string>& names, bool wrongOffset);

// Every generator above at a scale a test replays in well under a second.
struct HostileFile {
  const char* name;
  std::string stream;
};
std::vector<HostileFile> hostileFiles();

}  // namespace kelda::test
