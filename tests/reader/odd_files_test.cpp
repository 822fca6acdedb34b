// Files other writers make that this reader once misread: repeated ROW records for one row,
// sheet substreams in another order than their BOUNDSHEET records.
#include <gtest/gtest.h>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/control/control.h"
#include "kelda/layout/row_formats.h"
#include "kelda/model/cell_store.h"
#include "kelda/model/workbook.h"
#include "tests/support/hostile_files.h"
#include "tests/support/record_builder.h"

namespace kelda::test {
namespace {

TEST(OddFiles, RepeatedRowRecordsMakeOneRowFormatTheLastOnesWhereTheFirstStood) {
  RecordBuilder r;
  r.bof8(0x0005);
  r.begin(0x0085).u32(0).u8(0).u8(0).string8(u"S", true).end();
  r.eof();
  r.bof8(0x0010);
  struct Row {
    uint16_t row, height;
  } rows[] = {{4, 300}, {2, 200}, {4, 400}, {4, 500}};
  for (const Row& row : rows)
    r.begin(0x0208).u16(row.row).u16(0).u16(3).u16(row.height).u16(0).u16(0).u32(0x000F0100).end();
  r.eof();
  auto ctl = make<CKeldaCtrl>();
  ASSERT_TRUE(biff::CXLSRead(ctl->workbook()).readBytes(r.str()));
  const CRowFormats& formats = ctl->workbook().worksheets.at(0)->rowFormats();
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_EQ(formats.at(0)->Row(), 4);
  EXPECT_EQ(formats.at(0)->Height(), 25.0);
  EXPECT_EQ(formats.at(1)->Row(), 2);
  EXPECT_EQ(formats.at(1)->Height(), 10.0);
}

TEST(OddFiles, SheetsAreNamedByTheOffsetsOfTheirBoundSheetRecords) {
  struct Case {
    bool wrongOffset;
    // The names of the worksheets in substream order, and the diagnostics.
    std::vector<std::u16string> names;
    size_t diagnostics;
  } cases[] = {
      // Substreams C, B, A in the file: each finds its own BOUNDSHEET.
      {false, {u"C", u"B", u"A"}, 0},
      // A's offset points nowhere: A's substream (the last) takes the name left over.
      {true, {u"C", u"B", u"A"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wrongOffset);
    auto ctl = make<CKeldaCtrl>();
    biff::CXLSRead reader(ctl->workbook());
    biff::ReadResult result = reader.readBytes(sheetsOutOfOrder({u"A", u"B", u"C"}, c.wrongOffset));
    ASSERT_TRUE(result) << result.message;
    auto& sheets = ctl->workbook().worksheets;
    ASSERT_EQ(sheets.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(sheets.at(i)->Name(), c.names[i]);
      // Each sheet holds its BOUNDSHEET position at A1.
      EXPECT_EQ(sheets.at(i)->cells().store().find(0, 0)->value().dblVal, double(2 - i));
    }
    EXPECT_EQ(result.diagnostics.total(), c.diagnostics);
    if (c.diagnostics) {
      EXPECT_NE(result.diagnostics.items()[0].sentence().find("named by order"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace kelda::test
