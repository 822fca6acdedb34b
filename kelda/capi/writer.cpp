// Writing a BIFF8 workbook from column arrays.
#include <cmath>
#include <new>

#include "kelda/biff/writer/xls_write.h"
#include "kelda/capi/handles.h"
#include "kelda/format/cell_format.h"
#include "kelda/format/font.h"
#include "kelda/layout/column_format.h"
#include "kelda/layout/merged_cell.h"
#include "kelda/model/cell_types.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"

// The handle a C caller holds. It keeps a reference to a control, and the workbook lives inside
// that control, so freeing the handle drops the reference that keeps the workbook.
struct kelda_writer {
  kelda::Ref<kelda::CKeldaCtrl> ctl;
  kelda::CXLSReadWrite& book() { return ctl->workbook(); }
  // An index past the end gives null, which lets each entry point test the writer and the sheet in
  // one condition.
  kelda::CWorksheet* sheet(size_t index) {
    return index < book().worksheets.size() ? book().worksheets.at(index) : nullptr;
  }
};

namespace kelda::capi {
namespace {

// The BIFF8 sheet size. The 64-bit type matches the widened sums these are compared with.
constexpr uint64_t kRows = 65536, kCols = 256;
constexpr size_t kLongestSheetName = 31;
constexpr std::u16string_view kNameForbidden = u"[]:*?/\\";

// Runs `body`, turning what it throws into a status.
template <class Body>
kelda_status guarded(const char* what, Body body) {
  // No exception may cross into a C caller, so the bodies that can throw run in here. bad_alloc
  // has to be caught before std::exception, its base, or it would be reported as a write error.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return failWith(KELDA_ERROR_MEMORY, std::string(what) + ": out of memory");
  } catch (const Error& e) {
    // An invalid argument that reaches this point is reported as a limit of the format. Entry
    // points that want KELDA_ERROR_ARGUMENT instead, such as kelda_writer_set_formula, catch the
    // error themselves before it gets here.
    return failWith(e.code() == E_INVALIDARG ? KELDA_ERROR_LIMIT : KELDA_ERROR_WRITE,
                    std::string(what) + ": " + e.what());
  } catch (const std::exception& e) {
    return failWith(KELDA_ERROR_WRITE, std::string(what) + ": " + e.what());
  }
}

// Rows and columns are counted from zero, as the caller gives them: A1 is "row 0, column 0".
std::string cellName(uint64_t row, uint64_t col) {
  return "row " + std::to_string(row) + ", column " + std::to_string(col);
}

}  // namespace
}  // namespace kelda::capi

using kelda::capi::failWith;

extern "C" kelda_status kelda_writer_new(kelda_writer** writer) {
  if (!writer) return failWith(KELDA_ERROR_ARGUMENT, "kelda_writer_new: no place for the writer");
  *writer = nullptr;
  return kelda::capi::guarded("kelda_writer_new", [&] {
    // The unique_ptr owns the writer until every step has succeeded. If one throws, it is
    // destroyed and the caller's pointer stays null, as set above.
    auto w = std::make_unique<kelda_writer>();
    w->ctl = kelda::make<kelda::CKeldaCtrl>();
    w->ctl->InitContent();
    *writer = w.release();
    return kelda::capi::ok();
  });
}

// Null is allowed, since deleting a null pointer does nothing.
extern "C" void kelda_writer_free(kelda_writer* writer) {
  delete writer;
}

extern "C" kelda_status kelda_writer_set_date_system(kelda_writer* writer, int system) {
  if (!writer || (system != 1900 && system != 1904))
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_writer_set_date_system: give 1900 or 1904");
  // Only the flag changes. Date numbers already put into cells are not converted, so they stand
  // for other days afterwards.
  writer->book().dateSystem1904 = system == 1904;
  return kelda::capi::ok();
}

extern "C" kelda_status kelda_writer_add_sheet(kelda_writer* writer, const char* name,
                                               size_t* sheet) {
  if (!writer || !name) return failWith(KELDA_ERROR_ARGUMENT, "kelda_writer_add_sheet: no name");
  return kelda::capi::guarded("kelda_writer_add_sheet", [&] {
    // The length is checked after conversion and so counts UTF-16 units: a character outside the
    // basic plane takes two of the 31.
    std::u16string text = kelda::fromUtf8(name);
    if (text.empty() || text.size() > kelda::capi::kLongestSheetName ||
        text.find_first_of(kelda::capi::kNameForbidden) != std::u16string::npos ||
        text.front() == u'\'' || text.back() == u'\'')
      return failWith(KELDA_ERROR_ARGUMENT,
                      std::string("kelda_writer_add_sheet: '") + name +
                          "' is no sheet name (1 to 31 characters, none of []:*?/\\, no ' at "
                          "either end)");
    kelda::CWorksheets& sheets = writer->book().worksheets;
    for (size_t i = 0; i < sheets.size(); ++i)
      if (sheets.at(i)->Name() == text)
        return failWith(
            KELDA_ERROR_ARGUMENT,
            std::string("kelda_writer_add_sheet: a sheet is named '") + name + "' already");
    sheets.appendNew(text);
    // Sheets are numbered from zero in the order added, so the first gets 0. A caller that doesn't
    // need the index may pass null.
    if (sheet) *sheet = sheets.size() - 1;
    return kelda::capi::ok();
  });
}

extern "C" kelda_status kelda_writer_add_format(kelda_writer* writer, const char* number_format,
                                                unsigned font_flags, uint16_t* format) {
  if (!writer || !format)
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_writer_add_format: no writer or no place");
  return kelda::capi::guarded("kelda_writer_add_format", [&] {
    kelda::CXLSReadWrite& book = writer->book();
    // The new font starts as a copy of font 0 and differs from it only in style, so font 0 itself
    // stays as it was.
    auto font = book.fonts.at(0)->clone();
    font->SetStyle((font_flags & KELDA_FONT_BOLD ? kelda::xlFontStyleBold : 0) |
                   (font_flags & KELDA_FONT_ITALIC ? kelda::xlFontStyleItalic : 0));
    auto xf = kelda::make<kelda::CXFormat>();
    // The font must be in its table first, because the cell format refers to it by index.
    xf->SetFontIndex(book.fonts.findOrAppend(*font));
    // A null or empty number format selects index 0, which is General in BIFF.
    xf->SetNumberFormatIndex(number_format && *number_format
                                 ? book.numberFormats.Add(kelda::automation::Variant::fromString(
                                       kelda::fromUtf8(number_format)))
                                 : 0);
    int32_t index = book.cellFormats.findOrAppend(*xf);
    // The caller receives a uint16_t, in which index 65536 would turn into 0.
    if (index > 0xFFFF)
      return failWith(KELDA_ERROR_LIMIT, "kelda_writer_add_format: too many cell formats");
    *format = uint16_t(index);
    return kelda::capi::ok();
  });
}

extern "C" kelda_status kelda_writer_put_columns(kelda_writer* writer, size_t sheet,
                                                 const kelda_columns* cols) {
  kelda::CWorksheet* s = writer ? writer->sheet(sheet) : nullptr;
  if (!s || !cols || !cols->kinds)
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_writer_put_columns: no such sheet or no kinds");
  // Summed in 64 bits: in 32 bits a first row of 4294967295 plus two rows would wrap to 1 and
  // pass.
  if (uint64_t(cols->first_row) + cols->nrows > kelda::capi::kRows ||
      uint64_t(cols->first_col) + cols->ncols > kelda::capi::kCols)
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_writer_put_columns: the window leaves the sheet");
  return kelda::capi::guarded("kelda_writer_put_columns", [&] {
    using kelda::automation::Variant;
    kelda::CXLSReadWrite& book = writer->book();
    kelda::CCellStorage& store = s->cells().store();
    kelda::CSST& sst = book.worksheets.sharedStrings();
    // Read once, since the loop adds no cell formats.
    const size_t formatCount = book.cellFormats.size();
    // Rows outermost: the store is filled fastest in row order.
    for (uint32_t r = 0; r < cols->nrows; ++r) {
      const uint32_t row = cols->first_row + r;
      for (uint32_t c = 0; c < cols->ncols; ++c) {
        // The arrays run column by column although the loop runs by row. With three rows, column
        // 1, row 2 is element 1 * 3 + 2 = 5.
        const size_t i = size_t(c) * cols->nrows + r;
        const uint8_t kind = cols->kinds[i];
        // Nothing is stored for an empty position, so a cell put there earlier stays.
        if (kind == KELDA_EMPTY) continue;
        const uint32_t col = cols->first_col + c;
        uint16_t format = cols->formats ? cols->formats[i] : 0;
        // Zero means "no format given", the same as a missing formats array; both take the default
        // cell format.
        if (format == 0) format = uint16_t(kelda::kDefaultCellFormat);
        // Values are checked as the loop reaches them. A failure here or further down leaves the
        // cells before it already stored.
        if (format >= formatCount)
          return failWith(KELDA_ERROR_ARGUMENT, "kelda_writer_put_columns: no format " +
                                                    std::to_string(format) + " at " +
                                                    kelda::capi::cellName(row, col));
        kelda::CellFields f;
        f.row = int32_t(row);
        f.col = int32_t(col);
        f.formatIndex = format;
        switch (kind) {
          case KELDA_BLANK:
            f.type = kelda::xlCellTypeBlank;
            break;
          case KELDA_NUMBER: {
            // A missing numbers array counts as zeros.
            double v = cols->numbers ? cols->numbers[i] : 0;
            if (!std::isfinite(v))
              return failWith(KELDA_ERROR_ARGUMENT,
                              "kelda_writer_put_columns: a number that is not finite at " +
                                  kelda::capi::cellName(row, col));
            // Numbers go straight to the store without a CellFields value, and the continue skips
            // the common put at the end of the loop.
            store.putDouble(uint16_t(row), uint8_t(col), format, kelda::xlCellTypeFloat, v);
            continue;
          }
          case KELDA_TEXT: {
            uint64_t at = cols->text_offset ? cols->text_offset[i] : 0;
            uint64_t length = cols->text_length ? cols->text_length[i] : 0;
            // The offset is compared first so that text_size - at cannot wrap, and at + length is
            // never formed because it could overflow. With a buffer of 10 bytes and an offset of
            // 8, a length of 2 passes and 3 fails. A length of zero needs no buffer and gives an
            // empty text.
            if (length && (!cols->text || at > cols->text_size || length > cols->text_size - at))
              return failWith(KELDA_ERROR_ARGUMENT,
                              "kelda_writer_put_columns: a text outside the text buffer at " +
                                  kelda::capi::cellName(row, col));
            std::u16string text = length
                                      ? kelda::fromUtf8(std::string_view(cols->text + at, length))
                                      : std::u16string();
            // Counted in UTF-16 units after conversion, not in bytes of the input.
            if (text.size() > 32767)
              return failWith(KELDA_ERROR_LIMIT,
                              "kelda_writer_put_columns: a text over 32767 characters at " +
                                  kelda::capi::cellName(row, col));
            f.type = kelda::xlCellTypeString;
            // The cell holds the text's index in the shared-string table, not the text itself.
            f.value = Variant::fromInt32(sst.Add(text));
            break;
          }
          case KELDA_BOOLEAN:
            f.type = kelda::xlCellTypeBoolean;
            // Any nonzero byte is stored as 1; a missing array makes every boolean false.
            f.value = Variant::fromInt32(cols->booleans && cols->booleans[i] ? 1 : 0);
            break;
          case KELDA_ERROR:
            // Without an errors array each error cell becomes KELDA_NA.
            f.type = kelda::xlCellTypeError;
            f.value =
                Variant::fromInt32(cols->errors ? int32_t(cols->errors[i]) : int32_t(KELDA_NA));
            break;
          // An unknown kind ends the call rather than being skipped, so that no value is lost
          // without notice.
          default:
            return failWith(KELDA_ERROR_ARGUMENT, "kelda_writer_put_columns: kind " +
                                                      std::to_string(kind) + " at " +
                                                      kelda::capi::cellName(row, col));
        }
        store.put(f);
      }
    }
    return kelda::capi::ok();
  });
}

extern "C" kelda_status kelda_writer_set_column_width(kelda_writer* writer, size_t sheet,
                                                      uint32_t first_col, uint32_t last_col,
                                                      double width) {
  kelda::CWorksheet* s = writer ? writer->sheet(sheet) : nullptr;
  // !(width >= 0) also refuses NaN, which a test for width < 0 would let through. Because
  // first_col <= last_col is checked before it, the bound on last_col covers both columns.
  if (!s || first_col > last_col || last_col >= kelda::capi::kCols || !(width >= 0) || width > 255)
    return failWith(KELDA_ERROR_ARGUMENT,
                    "kelda_writer_set_column_width: no such sheet, columns or width");
  return kelda::capi::guarded("kelda_writer_set_column_width", [&] {
    auto column = kelda::make<kelda::CColumnFormat>();
    // Both ends are included, so a single column has the same first and last.
    column->SetFirstCol(int32_t(first_col));
    column->SetLastCol(int32_t(last_col));
    column->SetWidth(width);
    column->SetCellFormatIndex(kelda::kDefaultCellFormat);
    s->columnFormats().findOrAppend(*column);
    return kelda::capi::ok();
  });
}

extern "C" kelda_status kelda_writer_merge(kelda_writer* writer, size_t sheet,
                                           const kelda_range* range) {
  kelda::CWorksheet* s = writer ? writer->sheet(sheet) : nullptr;
  // A single cell is not a merge, hence the area of at least two. The tests for zero also keep the
  // "- 1" below from giving a last row or column before the first. First row 4 with three rows
  // ends at row 6.
  if (!s || !range || range->nrows == 0 || range->ncols == 0 ||
      uint64_t(range->nrows) * range->ncols < 2 ||
      uint64_t(range->first_row) + range->nrows > kelda::capi::kRows ||
      uint64_t(range->first_col) + range->ncols > kelda::capi::kCols)
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_writer_merge: no such sheet or rectangle");
  return kelda::capi::guarded("kelda_writer_merge", [&] {
    auto merged = kelda::make<kelda::CMergedCell>();
    merged->SetFirstRow(int32_t(range->first_row));
    merged->SetFirstCol(int32_t(range->first_col));
    merged->SetLastRow(int32_t(range->first_row + range->nrows - 1));
    merged->SetLastCol(int32_t(range->first_col + range->ncols - 1));
    s->mergedCells().findOrAppend(*merged);
    return kelda::capi::ok();
  });
}

extern "C" kelda_status kelda_writer_set_sheet_visibility(kelda_writer* writer, size_t sheet,
                                                          int visibility) {
  kelda::CWorksheet* s = writer ? writer->sheet(sheet) : nullptr;
  // Checked before the value is narrowed to uint8_t, where 256 would become 0.
  if (!s || visibility < KELDA_VISIBLE || visibility > KELDA_VERY_HIDDEN)
    return failWith(KELDA_ERROR_ARGUMENT,
                    "kelda_writer_set_sheet_visibility: no such sheet or visibility");
  s->setVisibility(uint8_t(visibility));
  return kelda::capi::ok();
}

extern "C" kelda_status kelda_writer_set_formula(kelda_writer* writer, size_t sheet, uint32_t row,
                                                 uint32_t col, const char* formula) {
  kelda::CWorksheet* s = writer ? writer->sheet(sheet) : nullptr;
  if (!s || !formula || row >= kelda::capi::kRows || col >= kelda::capi::kCols)
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_writer_set_formula: no such sheet or cell");
  return kelda::capi::guarded("kelda_writer_set_formula", [&] {
    // Errors of kind Argument concern what the caller passed, so they are answered here with
    // KELDA_ERROR_ARGUMENT and the cell's place. The rest go on to guarded, which picks their
    // status.
    try {
      s->cells().setFormula(int32_t(row), int32_t(col), kelda::fromUtf8(formula));
    } catch (const kelda::Error& e) {
      if (e.kind() != kelda::ErrorKind::Argument) throw;
      return failWith(KELDA_ERROR_ARGUMENT, "kelda_writer_set_formula: " +
                                                kelda::capi::cellName(row, col) + ": " + e.what());
    }
    return kelda::capi::ok();
  });
}

extern "C" kelda_status kelda_writer_define_name(kelda_writer* writer, const char* name,
                                                 const char* refers_to) {
  if (!writer || !name || !refers_to)
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_writer_define_name: no name or formula");
  return kelda::capi::guarded("kelda_writer_define_name", [&] {
    // Caught here for the same reason as in kelda_writer_set_formula: guarded would not report a
    // bad name or formula as an argument error.
    try {
      writer->ctl->Names()->define(kelda::fromUtf8(name), kelda::fromUtf8(refers_to));
    } catch (const kelda::Error& e) {
      if (e.kind() != kelda::ErrorKind::Argument) throw;
      return failWith(KELDA_ERROR_ARGUMENT, std::string("kelda_writer_define_name: ") + e.what());
    }
    return kelda::capi::ok();
  });
}

extern "C" kelda_status kelda_writer_save(kelda_writer* writer, const char* path) {
  if (!writer || !path) return failWith(KELDA_ERROR_ARGUMENT, "kelda_writer_save: no path");
  // This calls CXLSWrite directly and not CKeldaCtrl::write, which would add a "Sheet1" to an
  // empty workbook, so a workbook without sheets has to be refused here.
  if (writer->book().worksheets.size() == 0)
    return failWith(KELDA_ERROR_ARGUMENT, "kelda_writer_save: the workbook has no sheet");
  return kelda::capi::guarded("kelda_writer_save", [&] {
    // Failure comes in two ways: a false result is answered here with the path, and a thrown error
    // is turned into a status by guarded.
    if (!kelda::CXLSWrite(writer->book()).write(path))
      return failWith(KELDA_ERROR_WRITE,
                      std::string("kelda_writer_save: ") + path + " cannot be created");
    return kelda::capi::ok();
  });
}
