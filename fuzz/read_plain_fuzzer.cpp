// Arbitrary bytes as a plain BIFF workbook stream, read into a fresh control.
#include "fuzz/workbook_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto ctl = kelda::make<kelda::CKeldaCtrl>();
  kelda::fuzz::readStream(*ctl, {data, size});
  return 0;
}
