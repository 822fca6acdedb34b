#pragma once
// What the C interface's handles hold, and the helpers its functions share.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelda/control/control.h"
#include "kelda/kelda.h"
#include "kelda/model/cell_store.h"
#include "kelda/model/shown_text.h"
#include "kelda/platform/automation/ref.h"

namespace kelda::capi {

// Records `message` as this thread's last error and returns the status.
kelda_status failWith(kelda_status status, std::string message);
// Clears nothing: success leaves the last error as it was (as errno does).
inline kelda_status ok() {
  return KELDA_OK;
}

// A read workbook with the UTF-8 forms of what the interface hands out: the sheet names and
// each cell format's number format and category, made at open, and the texts of the shared
// string table end to end (each followed by a NUL), made by the first call that hands a text
// out in UTF-8 (a host taking them in UTF-16 never pays for the copy).
struct Book {
  Ref<CKeldaCtrl> ctl;
  size_t sstSize = 0;  // texts in the shared string table
  // Made by utf8(): the texts, and the start of each, then of the empty text standing for
  // strings the table lacks, then the end of the last.
  mutable std::string texts;
  mutable std::vector<uint64_t> textStart;
  std::vector<std::string> sheetNames;
  std::vector<std::string> numberFormats;  // per cell format
  std::vector<uint8_t> categories;         // per cell format
  // Per shared string, where the current kelda_read_columns call placed it in its text
  // buffer: valid when the stamp is the call's.
  mutable std::vector<uint32_t> placedStamp;
  mutable std::vector<uint64_t> placedAt;
  mutable uint32_t stamp = 0;
  // The shown texts of cells, made on the first kelda_cell_text call.
  mutable std::unique_ptr<ShownText> shown;

  const CXLSReadWrite& workbook() const { return ctl->workbook(); }
  const CWorksheet* sheet(size_t index) const;
  // Whether the texts have that index: the shared strings and the empty one after them
  // (texts of cells naming a string the table lacks are empty).
  bool hasText(uint32_t sst) const { return size_t(sst) <= sstSize; }
  // The number of texts: the shared strings and the empty one after them.
  size_t textCount() const { return sstSize + 1; }
  // The text a cell naming shared string `sst` holds: that string, or the empty one after
  // the table's for an index the table lacks.
  uint32_t textKey(uint32_t sst) const { return size_t(sst) < sstSize ? sst : uint32_t(sstSize); }
  std::string_view text(uint32_t sst) const {
    if (!hasText(sst)) return {};
    utf8();
    return std::string_view(texts).substr(textStart[sst], textStart[sst + 1] - textStart[sst] - 1);
  }
  const char* textPointer(uint32_t sst) const {
    if (!hasText(sst)) return "";
    utf8();
    return texts.data() + textStart[sst];
  }
  // Makes the UTF-8 texts when they are not made yet.
  void utf8() const;
  bool utf8Made() const { return !textStart.empty(); }
  uint8_t category(int32_t format) const {
    return format >= 0 && size_t(format) < categories.size() ? categories[size_t(format)] : 0;
  }
  // Fills the sheet names and formats from the workbook just read.
  void prepare();
};

// Whether a window lies inside the 65536 rows and 256 columns of a sheet.
inline bool windowInSheet(const kelda_range& w) {
  return uint64_t(w.first_row) + w.nrows <= 65536 && uint64_t(w.first_col) + w.ncols <= 256;
}

// One stored cell as the interface sees it (from the model's reading of its value; a value
// that cannot be read as its kind counts as blank).
struct CellView {
  uint8_t kind;   // kelda_kind
  double number;  // NUMBER: value; BOOLEAN 0/1; ERROR code
  uint32_t sst;   // TEXT: its shared-string index (UINT32_MAX for one past any table)
};
CellView cellView(const StoredCellRef& cell);
// Whether the cell holds a value (cellView's kind is not KELDA_BLANK), without reading it.
bool holdsValue(const StoredCellRef& cell);

}  // namespace kelda::capi

struct kelda_book : kelda::capi::Book {};
