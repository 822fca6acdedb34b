// A BIFF4 workbook read and written as BIFF8: xlrd sees on every cell of every sheet the font
// and number format that cell had in its own sheet's tables.
#include <gtest/gtest.h>

#include <fstream>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/bundled_workbook.h"
#include "tests/support/paths.h"
#include "tests/support/peer_programs.h"
#include "tests/writer/written.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

TEST(BundledWritten, EveryCellKeepsItsSheetsFontAndFormat) {
  std::string out;
  if (runCommand("/usr/bin/python3 -c 'import xlrd' 2>/dev/null", out) != 0)
    GTEST_SKIP() << "no xlrd";
  // The second sheet numbers the first one's fonts and formats otherwise and adds its own.
  const BundledSheet first{"First",
                           {u"Arial", u"Courier"},
                           {u"General", u"0.00"},
                           {{0, 0, 0x04}, {1, 1, 0}},
                           {{0, 0, 1}, {1, 0, 0}}};
  const BundledSheet second{"Second",
                            {u"Times", u"Courier", u"Arial", u"Arial", u"Verdana"},
                            {u"0%", u"0.00", u"General"},
                            {{2, 2, 0x04}, {1, 1, 0}, {0, 0, 0}, {5, 1, 0}},
                            {{0, 0, 2}, {1, 0, 1}, {2, 0, 3}, {3, 0, 0}}};
  auto ctl = newBook({});
  ASSERT_TRUE(biff::CXLSRead(ctl->workbook()).readBytes(bundledWorkbook({first, second}).str()));
  const fs::path dir = scratchDir("bundled_written"), file = dir / "bundled.xls",
                 dump = dir / "dump.py";
  ASSERT_TRUE(ctl->write(fromUtf8(file.string())));
  std::ofstream(dump) << R"(import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
for sheet in book.sheets():
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            if sheet.cell_type(r, c) == xlrd.XL_CELL_EMPTY:
                continue
            xf = book.xf_list[sheet.cell_xf_index(r, c)]
            print(sheet.name, r, c, book.font_list[xf.font_index].name,
                  book.format_map[xf.format_key].format_str)
)";
  ASSERT_EQ(runCommand("/usr/bin/python3 " + dump.string() + " " + file.string() + " 2>&1", out), 0)
      << out;
  EXPECT_EQ(out,
            "First 0 0 Courier 0.00\n"
            "First 1 0 Arial General\n"
            "Second 0 0 Times 0%\n"
            "Second 1 0 Courier 0.00\n"
            "Second 2 0 Verdana 0.00\n"
            "Second 3 0 Arial General\n");
}

}  // namespace
}  // namespace kelda::test
