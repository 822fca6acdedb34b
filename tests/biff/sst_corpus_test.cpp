// The shared string tables of the corpus: read in full, and written back to the same strings.
#include <gtest/gtest.h>

#include "kelda/biff/records.h"
#include "kelda/biff/sst_io.h"
#include "kelda/biff/writer/emit.h"
#include "kelda/biff/xls_stream.h"
#include "tests/support/paths.h"

namespace kelda::biff {
namespace {

std::span<const uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The position of the first SST record's header, or npos (also when the file is encrypted).
size_t findSST(std::string_view data) {
  size_t at = 0;
  while (data.size() - at >= 4) {
    uint16_t number = uint16_t(uint8_t(data[at]) | uint8_t(data[at + 1]) << 8);
    size_t length = size_t(uint8_t(data[at + 2]) | uint8_t(data[at + 3]) << 8);
    if (number == rec::kSst) return at;
    if (number == rec::kFilePass) break;
    // The step is capped at the bytes left, so a record that claims more than the stream holds
    // moves to exactly the end. Without the cap, the unsigned subtraction in the loop condition
    // would wrap.
    at += 4 + std::min(length, data.size() - at - 4);
  }
  return std::string_view::npos;
}

TEST(SSTCorpusTest, ReadsEveryTableAndWritesItBack) {
  if (test::corpusDir().empty()) GTEST_SKIP() << "no corpus beside the checkout";
  int tables = 0;
  for (const auto& path : test::corpusFiles()) {
    CXLSStream stream;
    if (stream.open(path.string()) != 6) continue;
    size_t at = findSST(stream.data());
    // 12 bytes are the record header, the total count and the unique count, so the four bytes
    // taken at offset 8 below are all there.
    if (at == std::string_view::npos || stream.data().size() - at < 12) continue;
    SCOPED_TRACE(path.filename().string());
    std::string_view counts = stream.data().substr(at + 8, 4);
    // The top byte is widened to uint32_t before the shift, as 24 places could push it into the
    // sign bit of an int.
    uint32_t unique = uint32_t(uint8_t(counts[0]) | uint8_t(counts[1]) << 8 |
                               uint8_t(counts[2]) << 16 | uint32_t(uint8_t(counts[3])) << 24);
    RecordReader records(bytesOf(stream.data()), 6);
    records.seek(at);
    CSST sst;
    const Record first = records.next();
    readSST(records, first, sst);
    EXPECT_EQ(sst.size(), unique);
    ++tables;

    RecordStream out;
    // The stream needs a BOF for openBytes to report version 6. It takes 8 bytes with its header,
    // hence the seek to 8 below.
    out.record(0x0809, 4, [](RecordWriter& r) { r.u16(0x0600).u16(0x0005); });  // BOF
    writeSST(out, sst);
    CXLSStream in;
    ASSERT_EQ(in.openBytes(out.take()), 6);
    RecordReader again(bytesOf(in.data()), 6);
    again.seek(8);
    CSST back;
    const Record written = again.next();
    readSST(again, written, back);
    ASSERT_EQ(back.size(), sst.size());
    // Compared index by index, since cells refer to their strings by position.
    for (size_t i = 0; i < sst.size(); ++i) ASSERT_EQ(back.Get(int64_t(i)), sst.Get(int64_t(i)));
    EXPECT_EQ(back.totalReferences(), sst.totalReferences());
  }
  // Fails when files were found but not one table was read.
  EXPECT_GT(tables, 0);
}

}  // namespace
}  // namespace kelda::biff
