// Small sample workbooks cut short: at every record boundary the read succeeds and holds only
// cells of the whole file; at random offsets (inside records, and in the compound file around
// the stream) it ends with an outcome and never reads past the cut, which ASan checks since
// every cut lies in a buffer of exactly its size.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <span>
#include <tuple>
#include <vector>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/xls_stream.h"
#include "kelda/control/control.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

using biff::ReadOutcome;

// Cells by sheet, row and column: kind, VARTYPE and value bits.
using Cells =
    std::map<std::tuple<size_t, int32_t, int32_t>, std::tuple<uint8_t, VARTYPE, uint64_t>>;

struct Read {
  ReadOutcome outcome;
  Cells cells;
};

Read readCut(std::string_view stream, size_t cut) {
  // The cut in a buffer of exactly its size, so that a read past it is caught.
  std::string bytes(stream.substr(0, cut));
  auto ctl = make<CKeldaCtrl>();
  Read read{ReadOutcome::Failed, {}};
  try {
    read.outcome = biff::CXLSRead(ctl->workbook()).readBytes(std::move(bytes)).outcome;
  } catch (const Error&) {
  }
  auto& sheets = ctl->workbook().worksheets;
  for (size_t i = 0; i < sheets.size(); ++i) {
    sheets.at(i)->cells().store().forEach([&](const StoredCellRef& cell) {
      read.cells[{i, cell.row(), cell.col()}] = {cell.type(), cell.value().vt, cell.value().ullVal};
    });
  }
  return read;
}

// Small files of every container and several BIFF versions.
const char* const kSamples[] = {
    "poi__SimpleMultiCell.xls", "poi__WithHyperlink.xls", "poi__SimpleWithComments.xls",
    "edr__as3xls_BIFF2.xls",    "edr__as3xls_BIFF5.xls",  "edr__Test_git_issue_368_label_xf.xls",
};

std::vector<std::pair<std::string, std::string>> sampleStreams() {
  std::vector<std::pair<std::string, std::string>> streams;
  if (corpusDir().empty()) return streams;
  for (const char* name : kSamples) {
    CXLSStream stream;
    if (stream.open((corpusDir() / name).string())) streams.emplace_back(name, stream.data());
  }
  return streams;
}

TEST(TruncationTest, CutAtEveryRecordBoundaryReadsAPrefix) {
  auto streams = sampleStreams();
  if (streams.empty()) GTEST_SKIP() << "no sample files beside the checkout";
  for (const auto& [name, stream] : streams) {
    SCOPED_TRACE(name);
    Read whole = readCut(stream, stream.size());
    ASSERT_EQ(whole.outcome, ReadOutcome::Read);
    for (size_t at = 4; at <= stream.size();) {
      size_t length = uint8_t(stream[at - 2]) | uint8_t(stream[at - 1]) << 8;
      size_t cut = std::min(at + length, stream.size());
      Read part = readCut(stream, cut);
      EXPECT_EQ(part.outcome, ReadOutcome::Read) << "cut at " << cut;
      for (const auto& [place, cell] : part.cells) {
        auto found = whole.cells.find(place);
        EXPECT_TRUE(found != whole.cells.end() && found->second == cell)
            << "cut at " << cut << ": a cell the whole file does not hold";
      }
      at = cut + 4;
    }
  }
}

TEST(TruncationTest, CutAtRandomOffsetsEndsWithAnOutcome) {
  if (corpusDir().empty()) GTEST_SKIP() << "no sample files beside the checkout";
  std::mt19937 random(20240601);
  for (const char* name : kSamples) {
    SCOPED_TRACE(name);
    std::string file = readFile(corpusDir() / name);
    CXLSStream whole;
    ASSERT_NE(whole.open((corpusDir() / name).string()), 0) << whole.lastError();
    std::string stream(whole.data());
    for (int i = 0; i < 40; ++i) {
      size_t cut = std::uniform_int_distribution<size_t>(0, stream.size())(random);
      Read part = readCut(stream, cut);
      EXPECT_TRUE(part.outcome == ReadOutcome::Read || cut < 20) << "stream cut at " << cut;
    }
    auto dir = scratchDir("hostile_truncation");
    for (int i = 0; i < 20; ++i) {
      size_t cut = std::uniform_int_distribution<size_t>(0, file.size())(random);
      std::string path = (dir / "cut.xls").string();
      std::ofstream(path, std::ios::binary) << file.substr(0, cut);
      auto ctl = make<CKeldaCtrl>();
      biff::ReadResult result = ctl->read(std::u16string(path.begin(), path.end()));
      EXPECT_TRUE(result || !result.message.empty()) << "file cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace kelda::test
