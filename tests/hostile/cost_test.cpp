// Small files that claim much: what reading and exporting them costs is bounded by what the
// model holds, in counts that do not depend on the machine (row formats, bytes written,
// memory under an address-space limit in a child).
#include <gtest/gtest.h>

#include "kelda/biff/read_budget.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/control/control.h"
#include "kelda/drawing/comments.h"
#include "kelda/layout/merged_cells.h"
#include "kelda/layout/row_formats.h"
#include "kelda/model/cell_store.h"
#include "kelda/model/workbook.h"
#include "tests/hostile/contained.h"
#include "tests/support/hostile_files.h"

namespace kelda::test {
namespace {

Ref<CKeldaCtrl> readStream(const std::string& stream, biff::ReadResult* result = nullptr) {
  auto ctl = make<CKeldaCtrl>();
  biff::ReadResult r = biff::CXLSRead(ctl->workbook()).readBytes(stream);
  if (result) *result = r;
  return ctl;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct CostCase {
  const char* name;
  std::string stream;
  // Checks the workbook read and its export; an empty string when all is within bounds.
  std::function<std::string(CKeldaCtrl&)> check;
  size_t memory;  // the address space the read and export may add
};

std::vector<CostCase> costCases() {
  std::vector<CostCase> list;
  list.push_back({"200,000 ROW records for one row", repeatedRowRecords(200000, 256),
                  [](CKeldaCtrl& ctl) -> std::string {
                    const CWorksheet& sheet = *ctl.workbook().worksheets.at(0);
                    if (sheet.rowFormats().size() != 1)
                      return "row formats: " + std::to_string(sheet.rowFormats().size());
                    const std::string xml = ctl.writeXml();
                    // Each cell and row takes a few dozen bytes; the rest is the document's head.
                    if (count(xml, "<Row ") != 1 || xml.size() > 20000 + 80 * (256 + 1))
                      return "export of " + std::to_string(xml.size()) + " bytes";
                    return "";
                  },
                  size_t(256) << 20});
  list.push_back({"1,027 tall merges, 20,000 ROW records alternating between two rows",
                  tallMergesAndAlternatingRows(1027, 20000),
                  [](CKeldaCtrl& ctl) -> std::string {
                    const CWorksheet& sheet = *ctl.workbook().worksheets.at(0);
                    if (sheet.rowFormats().size() != 2 || sheet.mergedCells().size() != 1027)
                      return "rows " + std::to_string(sheet.rowFormats().size()) + ", merges " +
                             std::to_string(sheet.mergedCells().size());
                    const std::string xml = ctl.writeXml();
                    if (count(xml, "<Row ") != 2 || count(xml, "<Cell ") != 512)
                      return "export of " + std::to_string(xml.size()) + " bytes";
                    return "";
                  },
                  size_t(256) << 20});
  list.push_back({"20,000 notes naming no object among 20,000", unmatchedNotes(20000, 20000),
                  [](CKeldaCtrl& ctl) -> std::string {
                    const CComments& comments = ctl.workbook().worksheets.at(0)->comments();
                    if (comments.size() != 20000)
                      return "comments " + std::to_string(comments.size());
                    for (size_t i = 0; i < comments.size(); ++i)
                      if (comments.at(i)->Row() != 0) return "a note placed a comment";
                    return "";
                  },
                  size_t(256) << 20});
  list.push_back({"20,000 sheets", manySheets(20000, 1),
                  [](CKeldaCtrl& ctl) -> std::string {
                    size_t n = ctl.workbook().worksheets.size();
                    return n == 20000 ? "" : "sheets " + std::to_string(n);
                  },
                  size_t(1) << 30});
  return list;
}

TEST(HostileCostTest, SmallFilesCostWhatTheModelHolds) {
  for (const CostCase& c : costCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runContained(
                  [&]() -> std::string {
                    biff::ReadResult r;
                    auto ctl = readStream(c.stream, &r);
                    if (!r) return "not read: " + r.message;
                    return c.check(*ctl);
                  },
                  c.memory + 64 * c.stream.size(), 120),
              "");
  }
}

// The read budget ends a read whose model outgrows it, with an error that says so.
TEST(HostileCostTest, TheReadBudgetEndsTheRead) {
  const biff::ReadBudget before = biff::readBudget();
  biff::setReadBudget({before.streamBytes, uint64_t(16) << 20});
  const std::string stream = manySheets(20000, 1);
  std::string message;
  int32_t code = 0;
  try {
    readStream(stream);
  } catch (const Error& e) {
    message = e.what();
    code = e.code();
  }
  biff::setReadBudget(before);
  EXPECT_EQ(code, E_OUTOFMEMORY);
  EXPECT_NE(message.find("read budget"), std::string::npos) << message;
  // The same file within the default budget is read whole.
  biff::ReadResult r;
  auto ctl = readStream(stream, &r);
  EXPECT_TRUE(r) << r.message;
  EXPECT_EQ(ctl->workbook().worksheets.size(), 20000u);
}

}  // namespace
}  // namespace kelda::test
