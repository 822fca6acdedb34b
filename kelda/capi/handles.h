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

// A read workbook with the UTF-8 forms of what the interface hands out, made once at open:
// the texts of the shared string table end to end (each followed by a NUL), the sheet names,
// and each cell format's number format and category.
struct Book {
  Ref<CKeldaCtrl> ctl;
  std::string texts;
  // Per shared string, then per the empty text standing for strings the table lacks, then
  // the end of the last.
  std::vector<uint64_t> textStart;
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
  // Whether the shared string table has that index (texts of cells naming one it has not
  // are empty).
  bool hasText(uint32_t sst) const { return size_t(sst) + 1 < textStart.size(); }
  // The number of texts: the shared strings and the empty one after them.
  size_t textCount() const { return textStart.size() - 1; }
  // The text a cell naming shared string `sst` holds: that string, or the empty one after
  // the table's for an index the table lacks.
  uint32_t textKey(uint32_t sst) const {
    return size_t(sst) + 2 < textStart.size() ? sst : uint32_t(textStart.size() - 2);
  }
  std::string_view text(uint32_t sst) const {
    return hasText(sst) ? std::string_view(texts).substr(textStart[sst],
                                                         textStart[sst + 1] - textStart[sst] - 1)
                        : std::string_view();
  }
  const char* textPointer(uint32_t sst) const {
    return hasText(sst) ? texts.data() + textStart[sst] : "";
  }
  uint8_t category(int32_t format) const {
    return format >= 0 && size_t(format) < categories.size() ? categories[size_t(format)] : 0;
  }
  // Fills the UTF-8 forms from the workbook just read.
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
