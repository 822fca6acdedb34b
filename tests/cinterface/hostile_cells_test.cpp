// The C interface over workbook streams whose cells point outside what the file holds: each
// comes back as a value of its kind, never a read outside the tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kelda/kelda.h"
#include "tests/support/record_builder.h"

namespace kelda::test {
namespace {

constexpr uint16_t kSst = 0x00FC, kBoundSheet = 0x0085, kLabelSst = 0x00FD, kNumber = 0x0203;

// A BIFF8 stream of one sheet whose row 0 holds a LABELSST naming each shared-string index
// and whose row 1 holds a number in a cell format the file does not have.
std::string streamWith(std::initializer_list<uint32_t> indexes) {
  RecordBuilder r;
  r.bof8(0x0005);
  r.begin(kSst).u32(1).u32(1).string16(u"only").end();
  r.begin(kBoundSheet).u32(0).u8(0).u8(0).string8(u"S").end();
  r.eof();
  r.bof8(0x0010);
  uint16_t col = 0;
  for (uint32_t index : indexes) r.begin(kLabelSst).u16(0).u16(col++).u16(15).u32(index).end();
  r.begin(kNumber).u16(1).u16(0).u16(0xFFFF).f64(2.5).end();
  r.eof();
  return r.str();
}

TEST(CInterfaceHostileCells, SharedStringIndexesOutsideTheTable) {
  const uint32_t indexes[] = {0, 1, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF};
  const std::string stream = streamWith({0, 1, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF});
  kelda_book* book = nullptr;
  ASSERT_EQ(kelda_open_memory(stream.data(), stream.size(), nullptr, &book), KELDA_OK)
      << kelda_last_error();
  kelda_range range;
  ASSERT_EQ(kelda_sheet_range(book, 0, KELDA_RANGE_CELLS, &range), KELDA_OK);
  EXPECT_EQ(range.nrows, 2u);
  EXPECT_EQ(range.ncols, 5u);
  kelda_columns* cols = nullptr;
  ASSERT_EQ(kelda_sheet_columns(book, 0, &range, &cols), KELDA_OK);
  for (size_t c = 0; c < std::size(indexes); ++c) {
    const size_t i = c * range.nrows;
    EXPECT_EQ(cols->kinds[i], KELDA_TEXT) << c;
    const std::string text(cols->text + cols->text_offset[i], cols->text_length[i]);
    EXPECT_EQ(text, indexes[c] == 0 ? "only" : "") << c;
  }
  // The number's cell format is not in the file: its category is that of numbers.
  EXPECT_EQ(cols->kinds[1], KELDA_NUMBER);
  EXPECT_EQ(cols->numbers[1], 2.5);
  EXPECT_EQ(cols->categories[1], KELDA_FORMAT_NUMBER);
  kelda_columns_free(cols);

  kelda_rows* rows = nullptr;
  ASSERT_EQ(kelda_rows_open(book, 0, &rows), KELDA_OK);
  uint32_t row;
  const kelda_cell* cells;
  size_t n;
  ASSERT_EQ(kelda_rows_next(rows, &row, &cells, &n), 1);
  ASSERT_EQ(n, std::size(indexes));
  for (size_t c = 0; c < n; ++c) EXPECT_STREQ(cells[c].text, indexes[c] == 0 ? "only" : "") << c;
  kelda_rows_close(rows);
  kelda_close(book);
}

}  // namespace
}  // namespace kelda::test
