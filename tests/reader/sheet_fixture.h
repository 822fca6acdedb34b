#pragma once
// One-sheet workbook streams for the sheet-record tests, built with the record
// builder, and their reading into a fresh control:
//   RecordBuilder b = sheetStream(6);
//   b.begin(0x00A0).u16(3).u16(4).end().eof();
//   SheetRead r(b);
//   EXPECT_EQ(r.sheet().Zoom(), 75);
#include <cstdint>
#include <string>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/control/control.h"
#include "tests/support/record_builder.h"

namespace kelda::test {

// The records up to the sheet's BOF for a FileFormat (1 BIFF2 ... 6 BIFF8): the
// globals with one BOUNDSHEET "S" (naming the offset of the BOF that follows) for
// BIFF5-BIFF8, the sheet's BOF alone before.
inline RecordBuilder sheetStream(int version) {
  RecordBuilder b;
  switch (version) {
    case 1:
      return std::move(b.bofOld(0x0009, 0x0002, 0x0010));
    case 2:
      return std::move(b.bofOld(0x0209, 0x0003, 0x0010));
    case 3:
      return std::move(b.bofOld(0x0409, 0x0004, 0x0010));
    case 4:
    case 5: {
      const uint16_t year = version == 4 ? 1993 : 1995;
      // The BOUNDSHEET gives the offset of the sheet's BOF: the globals' length.
      const size_t at = 12 + 12 + 4;
      b.bof5(0x0005, 3500, year).begin(0x0085).u32(at).u8(0).u8(0).u8(1).bytes("S").end().eof();
      return std::move(b.bof5(0x0010, 3500, year));
    }
    default: {
      const size_t at = 20 + 13 + 4;
      b.bof8(0x0005).begin(0x0085).u32(at).u8(0).u8(0).string8(u"S", true).end().eof();
      return std::move(b.bof8(0x0010));
    }
  }
}

struct SheetRead {
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
  biff::ReadResult result;

  explicit SheetRead(const RecordBuilder& stream) {
    biff::CXLSRead reader(ctl->workbook());
    const std::string& s = stream.str();
    result = reader.readBytes(s);
  }
  CXLSReadWrite& book() { return ctl->workbook(); }
  CWorksheet& sheet() { return *book().worksheets.at(0); }
};

// The message of the error a read raises, or empty when it raises none.
inline std::string readError(const RecordBuilder& stream) {
  try {
    SheetRead r(stream);
  } catch (const Error& e) {
    return e.code() == E_INVALIDARG ? e.what() : "another error";
  }
  return {};
}

}  // namespace kelda::test
