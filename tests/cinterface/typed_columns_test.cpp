// Columns by type through the C interface: the per-column counts, the workbook's text table
// and the text indices agree with what kelda_sheet_columns reads of the same cells, and
// reading only the numbers leaves NaN where no number is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kelda/kelda.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/paths.h"
#include "tests/support/record_builder.h"

namespace kelda::test {
namespace {

// Four columns of five rows, written by the C writer:
//   A: 1, 2.5, (empty), 4, -7          numbers, one not whole, one gap
//   B: "x", "yé€😀", "x", "", (empty)   texts, one repeated, one empty, one beyond Latin-1
//   C: 2024-03-01 as a date, TRUE, #N/A, 1e300, (blank cell)
//   D: nothing
const char* const kTexts[] = {"x", "y\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "x", ""};

std::string writeFixture() {
  const std::string path = (scratchDir("typed_columns") / "typed.xls").string();
  kelda_writer* w = nullptr;
  EXPECT_EQ(kelda_writer_new(&w), KELDA_OK);
  size_t sheet = 0;
  EXPECT_EQ(kelda_writer_add_sheet(w, "S", &sheet), KELDA_OK);
  uint16_t date = 0;
  EXPECT_EQ(kelda_writer_add_format(w, "yyyy-mm-dd", 0, &date), KELDA_OK);
  const uint32_t nrows = 5, ncols = 3;
  std::vector<uint8_t> kinds = {KELDA_NUMBER, KELDA_NUMBER, KELDA_EMPTY,  KELDA_NUMBER,
                                KELDA_NUMBER, KELDA_TEXT,   KELDA_TEXT,   KELDA_TEXT,
                                KELDA_TEXT,   KELDA_EMPTY,  KELDA_NUMBER, KELDA_BOOLEAN,
                                KELDA_ERROR,  KELDA_NUMBER, KELDA_BLANK};
  std::vector<double> numbers = {1, 2.5, 0, 4, -7, 0, 0, 0, 0, 0, 45352, 0, 0, 1e300, 0};
  std::vector<uint8_t> booleans(15), errors(15);
  booleans[11] = 1;
  errors[12] = KELDA_NA;
  std::vector<uint16_t> formats(15);
  formats[10] = date;
  std::string text;
  std::vector<uint64_t> offsets(15);
  std::vector<uint32_t> lengths(15);
  for (size_t i = 0; i < 4; ++i) {
    offsets[5 + i] = text.size();
    lengths[5 + i] = uint32_t(std::strlen(kTexts[i]));
    text += kTexts[i];
  }
  kelda_columns cols{};
  cols.nrows = nrows;
  cols.ncols = ncols;
  cols.kinds = kinds.data();
  cols.numbers = numbers.data();
  cols.booleans = booleans.data();
  cols.errors = errors.data();
  cols.formats = formats.data();
  cols.text_offset = offsets.data();
  cols.text_length = lengths.data();
  cols.text = text.data();
  cols.text_size = text.size();
  EXPECT_EQ(kelda_writer_put_columns(w, sheet, &cols), KELDA_OK) << kelda_last_error();
  EXPECT_EQ(kelda_writer_save(w, path.c_str()), KELDA_OK) << kelda_last_error();
  kelda_writer_free(w);
  return path;
}

class CInterfaceTypedColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kelda_open_file(writeFixture().c_str(), nullptr, &book), KELDA_OK)
        << kelda_last_error();
  }
  void TearDown() override { kelda_close(book); }
  kelda_book* book = nullptr;
  const kelda_range window{0, 0, 5, 4};
};

TEST_F(CInterfaceTypedColumns, InfosCountEachColumnsKindsCategoriesAndWholeNumbers) {
  kelda_column_info infos[4];
  ASSERT_EQ(kelda_column_infos(book, 0, &window, infos), KELDA_OK) << kelda_last_error();
  struct Expected {
    uint32_t kinds[6];
    uint32_t categories, whole;
  } expected[] = {
      {{1, 0, 4, 0, 0, 0}, 1u << KELDA_FORMAT_NUMBER, 3},
      {{1, 0, 0, 4, 0, 0}, 0, 0},
      {{0, 1, 2, 0, 1, 1}, 1u << KELDA_FORMAT_NUMBER | 1u << KELDA_FORMAT_DATE, 1},
      {{5, 0, 0, 0, 0, 0}, 0, 0},
  };
  for (size_t c = 0; c < 4; ++c) {
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(infos[c].kinds[k], expected[c].kinds[k]) << c << k;
    EXPECT_EQ(infos[c].categories, expected[c].categories) << c;
    EXPECT_EQ(infos[c].whole_numbers, expected[c].whole) << c;
  }
  // A window of the lower rows counts only those.
  const kelda_range lower{3, 0, 2, 1};
  ASSERT_EQ(kelda_column_infos(book, 0, &lower, infos), KELDA_OK);
  EXPECT_EQ(infos[0].kinds[KELDA_NUMBER], 2u);
  EXPECT_EQ(infos[0].kinds[KELDA_EMPTY], 0u);
}

TEST_F(CInterfaceTypedColumns, TextIndicesNameTheTextsOfTheTable) {
  const char* texts = nullptr;
  const uint64_t* starts = nullptr;
  size_t count = 0;
  ASSERT_EQ(kelda_text_table(book, &texts, &starts, &count), KELDA_OK);
  ASSERT_GE(count, 1u);
  auto textAt = [&](int32_t i) {
    EXPECT_EQ(texts[starts[i + 1] - 1], '\0');
    return std::string(texts + starts[i], starts[i + 1] - starts[i] - 1);
  };
  EXPECT_EQ(textAt(int32_t(count - 1)), "");  // the one for strings the file lacks
  std::vector<int32_t> indices(20, 7);
  ASSERT_EQ(kelda_read_text_indices(book, 0, &window, indices.data()), KELDA_OK);
  for (size_t i = 0; i < 20; ++i) {
    const bool isText = i >= 5 && i < 9;
    if (!isText) {
      EXPECT_EQ(indices[i], -1) << i;
      continue;
    }
    ASSERT_GE(indices[i], 0) << i;
    ASSERT_LT(size_t(indices[i]), count) << i;
    EXPECT_EQ(textAt(indices[i]), kTexts[i - 5]) << i;
  }
  EXPECT_EQ(indices[5], indices[7]);  // one shared string, one index

  // The same texts in UTF-16, each followed by a NUL unit, without the one for strings the
  // file lacks.
  const uint16_t* units = nullptr;
  const uint32_t* ends = nullptr;
  size_t count16 = 0;
  ASSERT_EQ(kelda_text_table_utf16(book, &units, &ends, &count16), KELDA_OK);
  ASSERT_EQ(count16, count - 1);
  for (size_t i = 0; i < count16; ++i) {
    const uint32_t begin = i == 0 ? 0 : ends[i - 1] + 1;
    EXPECT_EQ(units[ends[i]], 0u) << i;
    std::u16string text(ends[i] - begin, u'\0');
    std::memcpy(text.data(), units + begin, text.size() * 2);
    EXPECT_EQ(toUtf8(text), textAt(int32_t(i))) << i;
  }
}

TEST_F(CInterfaceTypedColumns, NumbersAloneLeaveNaNWhereNoNumberIs) {
  std::vector<double> numbers(20, 0.0);
  kelda_columns cols{};
  cols.nrows = 5;
  cols.ncols = 4;
  cols.numbers = numbers.data();
  ASSERT_EQ(kelda_read_columns(book, 0, &cols), KELDA_OK) << kelda_last_error();
  const double nan = std::nan("");
  const double expected[20] = {1,     2.5, nan, 4,     -7,  nan, nan, nan, nan, nan,
                               45352, nan, nan, 1e300, nan, nan, nan, nan, nan, nan};
  for (size_t i = 0; i < 20; ++i) {
    if (std::isnan(expected[i]))
      EXPECT_TRUE(std::isnan(numbers[i])) << i;
    else
      EXPECT_EQ(numbers[i], expected[i]) << i;
  }
}

TEST_F(CInterfaceTypedColumns, RefusesWindowsOutsideTheSheetAndMissingPlaces) {
  kelda_column_info infos[2];
  int32_t indices[2];
  const kelda_range tooWide{0, 255, 1, 2}, tooLow{65535, 0, 2, 1};
  for (const kelda_range& w : {tooWide, tooLow}) {
    EXPECT_EQ(kelda_column_infos(book, 0, &w, infos), KELDA_ERROR_ARGUMENT);
    EXPECT_EQ(kelda_read_text_indices(book, 0, &w, indices), KELDA_ERROR_ARGUMENT);
  }
  EXPECT_EQ(kelda_column_infos(book, 1, &window, infos), KELDA_ERROR_ARGUMENT);
  EXPECT_EQ(kelda_column_infos(book, 0, &window, nullptr), KELDA_ERROR_ARGUMENT);
  EXPECT_EQ(kelda_read_text_indices(nullptr, 0, &window, indices), KELDA_ERROR_ARGUMENT);
  EXPECT_EQ(kelda_read_text_indices(book, 0, &window, nullptr), KELDA_ERROR_ARGUMENT);
  const char* texts;
  const uint64_t* starts;
  size_t count;
  EXPECT_EQ(kelda_text_table(nullptr, &texts, &starts, &count), KELDA_ERROR_ARGUMENT);
  const uint16_t* units;
  const uint32_t* ends;
  EXPECT_EQ(kelda_text_table_utf16(nullptr, &units, &ends, &count), KELDA_ERROR_ARGUMENT);
  EXPECT_EQ(kelda_text_table_utf16(book, &units, nullptr, &count), KELDA_ERROR_ARGUMENT);
  // An empty window needs no place.
  const kelda_range none{0, 0, 0, 0};
  EXPECT_EQ(kelda_column_infos(book, 0, &none, nullptr), KELDA_OK);
  EXPECT_EQ(kelda_read_text_indices(book, 0, &none, nullptr), KELDA_OK);
}

// A window of few cells beside a large table places its texts through a map of its own (and,
// before any call has made the table's UTF-8, converts them itself), a large window through the
// book's arrays: both give each cell its text, each distinct text once.
TEST(CInterfaceTypedColumnsTexts, SmallAndLargeWindowsPlaceEachTextOnce) {
  const std::string path = (scratchDir("typed_columns_texts") / "texts.xls").string();
  kelda_writer* w = nullptr;
  ASSERT_EQ(kelda_writer_new(&w), KELDA_OK);
  size_t sheet = 0;
  ASSERT_EQ(kelda_writer_add_sheet(w, "S", &sheet), KELDA_OK);
  // "té0".."té199" in rows 0-199, then "té0", "té1", "té2" again and again.
  const uint32_t nrows = 400;
  auto textOf = [](uint32_t r) {
    return "t\xC3\xA9" + std::to_string(r < 200 ? r : (r - 200) % 3);
  };
  std::vector<uint8_t> kinds(nrows, KELDA_TEXT);
  std::vector<uint64_t> offsets(nrows);
  std::vector<uint32_t> lengths(nrows);
  std::string text;
  for (uint32_t r = 0; r < nrows; ++r) {
    const std::string t = textOf(r);
    offsets[r] = text.size();
    lengths[r] = uint32_t(t.size());
    text += t;
  }
  kelda_columns in{};
  in.nrows = nrows;
  in.ncols = 1;
  in.kinds = kinds.data();
  in.text_offset = offsets.data();
  in.text_length = lengths.data();
  in.text = text.data();
  in.text_size = text.size();
  ASSERT_EQ(kelda_writer_put_columns(w, sheet, &in), KELDA_OK) << kelda_last_error();
  ASSERT_EQ(kelda_writer_save(w, path.c_str()), KELDA_OK) << kelda_last_error();
  kelda_writer_free(w);

  kelda_book* book = nullptr;
  ASSERT_EQ(kelda_open_file(path.c_str(), nullptr, &book), KELDA_OK) << kelda_last_error();
  struct Window {
    uint32_t first, rows;
  } windows[] = {{0, 3},
                 {198, 8},
                 {0, 400},
                 {250, 7},
                 {0, 400}};  // small ones before the table's UTF-8 is made and after
  for (const Window& win : windows) {
    const kelda_range range{win.first, 0, win.rows, 1};
    kelda_columns* cols = nullptr;
    ASSERT_EQ(kelda_sheet_columns(book, 0, &range, &cols), KELDA_OK);
    size_t distinct = 0;
    for (uint32_t i = 0; i < win.rows; ++i) {
      const uint32_t r = win.first + i;
      const std::string want = textOf(r);
      EXPECT_EQ(std::string(cols->text + cols->text_offset[i], cols->text_length[i]), want) << r;
      // The same text earlier in the window has the same place.
      bool seen = false;
      for (uint32_t j = 0; j < i; ++j)
        if (textOf(win.first + j) == want) {
          EXPECT_EQ(cols->text_offset[j], cols->text_offset[i]) << r;
          seen = true;
        }
      if (!seen) distinct += want.size() + 1;
    }
    EXPECT_EQ(cols->text_size, distinct) << win.first << "+" << win.rows;
    kelda_columns_free(cols);
  }
  kelda_close(book);
}

// A LABELSST naming a string past the table holds the table's last, empty text.
TEST(CInterfaceTypedColumnsHostile, TextsTheTableLacksNameTheEmptyText) {
  RecordBuilder r;
  r.bof8(0x0005);
  r.begin(0x00FC).u32(1).u32(1).string16(u"only").end();
  r.begin(0x0085).u32(0).u8(0).u8(0).string8(u"S").end();
  r.eof();
  r.bof8(0x0010);
  r.begin(0x00FD).u16(0).u16(0).u16(15).u32(0).end();
  r.begin(0x00FD).u16(0).u16(1).u16(15).u32(0xFFFFFFFF).end();
  r.eof();
  const std::string stream = r.str();
  kelda_book* book = nullptr;
  ASSERT_EQ(kelda_open_memory(stream.data(), stream.size(), nullptr, &book), KELDA_OK);
  const char* texts;
  const uint64_t* starts;
  size_t count;
  ASSERT_EQ(kelda_text_table(book, &texts, &starts, &count), KELDA_OK);
  EXPECT_EQ(count, 2u);
  const kelda_range w{0, 0, 1, 2};
  int32_t indices[2];
  ASSERT_EQ(kelda_read_text_indices(book, 0, &w, indices), KELDA_OK);
  EXPECT_EQ(indices[0], 0);
  EXPECT_EQ(indices[1], 1);
  EXPECT_EQ(std::string(texts + starts[0]), "only");
  EXPECT_EQ(std::string(texts + starts[1]), "");
  kelda_close(book);
}

}  // namespace
}  // namespace kelda::test
