// Values the round-trip fuzz target found changed by a write and a second read, each read
// from a one-cell BIFF8 workbook, written and read again.
#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/writer/xls_write.h"
#include "kelda/control/control.h"
#include "kelda/platform/automation/variant.h"
#include "tests/support/record_builder.h"

namespace kelda::test {
namespace {

// A workbook whose only sheet holds one NUMBER cell at A1.
std::string oneNumber(double value) {
  RecordBuilder r;
  r.bof8(0x0005);
  r.begin(0x0085).u32(0).u8(0).u8(0).string8(u"Sheet1", true).end();  // BOUNDSHEET
  r.eof();
  r.bof8(0x0010);
  r.begin(0x0203).u16(0).u16(0).u16(15).f64(value).end();  // NUMBER
  r.eof();
  return r.str();
}

double readA1(CKeldaCtrl& ctl, const std::string& stream) {
  EXPECT_TRUE(biff::CXLSRead(ctl.workbook()).readBytes(stream));
  auto cell = ctl.workbook().worksheets.at(0)->cells().store().find(0, 0);
  return cell ? automation::toDouble(cell->value()) : std::nan("");
}

TEST(RoundTripTest, NumbersSurviveAWriteAndASecondRead) {
  const double values[] = {
      -3.4422685469646e+306,  // times 100 overflows to -infinity
      -1.7976931348623157e308, 1.7976931348623157e306, -0.0, -536870912.0,
  };
  for (double value : values) {
    SCOPED_TRACE(value);
    auto first = make<CKeldaCtrl>();
    ASSERT_EQ(readA1(*first, oneNumber(value)), value);
    std::string written = CXLSWrite(first->workbook()).buildStream();
    auto second = make<CKeldaCtrl>();
    double again = readA1(*second, written);
    EXPECT_EQ(again, value);
    EXPECT_EQ(std::signbit(again), std::signbit(value));
  }
}

}  // namespace
}  // namespace kelda::test
