// A large shared string table is read on a thread of its own while the sheets' records are
// read: the table, the cells that add texts of their own, the diagnostics and a read given up
// come out as they do when the table is read first. (The names hold "Thread": these tests
// also run under ThreadSanitizer.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelda/biff/format_error.h"
#include "tests/reader/sheet_fixture.h"

namespace kelda::test {
namespace {

constexpr size_t kTexts = 9000;  // about 400 KiB of records: read on a thread

std::u16string textOf(size_t i) {
  std::u16string t = u"text number " + std::u16string(6 - std::to_string(i).size(), u'0');
  for (char c : std::to_string(i)) t += char16_t(c);
  t += i % 3 ? u" of the large table" : u" \u0434\u043B\u044F wide units";
  return t;
}

// An SST declaring `declared` strings and holding the first `held` of textOf(), each whole in
// a record, in an SST and as many CONTINUE records as they take.
void putTable(RecordBuilder& b, uint32_t declared, size_t held) {
  b.begin(0x00FC).u32(2 * declared).u32(declared);
  size_t used = 8;
  for (size_t i = 0; i < held; ++i) {
    const std::u16string t = textOf(i);
    const bool narrow = i % 3 != 0;
    const size_t bytes = 3 + (narrow ? 1 : 2) * t.size();
    if (used + bytes > 8224) {
      b.end().begin(0x003C);
      used = 0;
    }
    b.string16(t, narrow);
    used += bytes;
  }
  b.end();
}

// Globals (`before`, the table, `after`), then sheet S with `cells`.
RecordBuilder workbook(const RecordBuilder& before, uint32_t declared, size_t held,
                       const RecordBuilder& after, const RecordBuilder& cells) {
  RecordBuilder globals;
  globals.bytes(before.str());
  putTable(globals, declared, held);
  globals.bytes(after.str());
  RecordBuilder b;
  b.bof8(0x0005).bytes(globals.str());
  const size_t sheetAt = b.size() + 13 + 4;  // after this BOUNDSHEET and the EOF
  b.begin(0x0085).u32(uint32_t(sheetAt)).u8(0).u8(0).string8(u"S", true).end().eof();
  b.bof8(0x0010).bytes(cells.str()).eof();
  return b;
}

void labelSst(RecordBuilder& b, uint16_t row, uint32_t index) {
  b.begin(0x00FD).u16(row).u16(0).u16(15).u32(index).end();
}

std::u16string cellText(SheetRead& r, int row) {
  CellFields f;
  EXPECT_TRUE(r.sheet().cells().store().get(row, 0, f)) << row;
  return std::u16string(r.book().worksheets.sharedStrings().Get(f.value.get().ulVal));
}

TEST(StringTableOnAThread, ALargeTableComesWholeAndCellsAddTextsAfterIt) {
  RecordBuilder cells;
  labelSst(cells, 0, 0);
  labelSst(cells, 1, kTexts - 1);
  // LABEL records add their texts: one the table holds, one new.
  cells.begin(0x0204).u16(2).u16(0).u16(15).string16(textOf(4000), true).end();
  cells.begin(0x0204).u16(3).u16(0).u16(15).string16(u"not in the table", true).end();
  SheetRead r(workbook({}, kTexts, kTexts, {}, cells));
  EXPECT_TRUE(r.result.diagnostics.empty());
  const CSST& sst = r.book().worksheets.sharedStrings();
  ASSERT_EQ(sst.size(), kTexts + 1);
  EXPECT_EQ(sst.totalReferences(), 2 * kTexts + 2);  // the SST's count and the two LABELs
  for (size_t i = 0; i < kTexts; ++i) ASSERT_EQ(sst.Get(int64_t(i)), textOf(i)) << i;
  EXPECT_EQ(sst.Get(kTexts), u"not in the table");
  EXPECT_EQ(cellText(r, 0), textOf(0));
  EXPECT_EQ(cellText(r, 1), textOf(kTexts - 1));
  EXPECT_EQ(cellText(r, 2), textOf(4000));
  EXPECT_EQ(cellText(r, 3), u"not in the table");
  CellFields f;
  ASSERT_TRUE(r.sheet().cells().store().get(2, 0, f));
  EXPECT_EQ(f.value.get().ulVal, 4000u);  // found in the table, not added again
}

TEST(StringTableOnAThread, ItsDiagnosticsStandWhereTheTableStood) {
  struct Case {
    const char* what;
    size_t shortBefore;  // DATEMODE records of no data before the table
    uint32_t declared;
    bool strayContinue;  // an overlong CONTINUE after the table's last string
    std::vector<std::string> kept;
    size_t total;
  } cases[] = {
      {"a table that ends early",
       0,
       kTexts + 1,
       false,
       {"holds 9000 whole strings, 9001 declared", "is 4 bytes, 10 expected"},
       2},
      {"a CONTINUE the table leaves",
       0,
       kTexts,
       true,
       {"declares 9000 bytes, at most 8224 allowed", "is 4 bytes, 10 expected"},
       2},
      {"past what the list keeps",
       999,
       kTexts + 1,
       false,
       {"is 0 bytes, 2 expected", "holds 9000 whole strings, 9001 declared"},
       1001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordBuilder before, after, cells;
    for (size_t i = 0; i < c.shortBefore; ++i) before.record(0x0022, {});
    if (c.strayContinue) after.header(0x003C, 9000).zeros(9000);
    cells.begin(0x00FD).u32(0).end();
    SheetRead r(workbook(before, c.declared, kTexts, after, cells));
    const Diagnostics& d = r.result.diagnostics;
    EXPECT_EQ(d.total(), c.total);
    EXPECT_EQ(r.book().worksheets.sharedStrings().size(), kTexts);
    // The last items kept, in order.
    ASSERT_GE(d.items().size(), c.kept.size());
    const size_t from = d.items().size() - c.kept.size();
    for (size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_EQ(d.items()[from + i].found, c.kept[i]) << i;
    }
    if (c.shortBefore == 999) {
      EXPECT_EQ(d.items().size(), Diagnostics::kMaxKept);
    }
  }
}

TEST(StringTableOnAThread, AReadGivenUpWhileTheTableIsReadEndsCleanly) {
  RecordBuilder after;
  after.begin(0x0203).zeros(14).end();  // a cell in the globals ends the read
  try {
    SheetRead r(workbook({}, kTexts, kTexts, after, {}));
    ADD_FAILURE() << "no error";
  } catch (const biff::FormatError& e) {
    EXPECT_EQ(e.kind(), biff::FormatError::Kind::OutsideSheet);
  }
}

}  // namespace
}  // namespace kelda::test
