// Arbitrary bytes read as a plain workbook stream, written as a BIFF8 stream and read again:
// the second read succeeds and gives the same cells (of the kinds a written file holds).
#include <cstdlib>

#include "fuzz/workbook_io.h"
#include "kelda/biff/writer/xls_write.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto first = kelda::make<kelda::CKeldaCtrl>();
  kelda::fuzz::readStream(*first, {data, size});
  std::string written;
  try {
    written = kelda::CXLSWrite(first->workbook()).buildStream();
  } catch (const kelda::Error& e) {
    if (!*e.what()) std::abort();
    return 0;
  }
  auto second = kelda::make<kelda::CKeldaCtrl>();
  if (!kelda::biff::CXLSRead(second->workbook()).readBytes(written)) {
    std::abort();
  }
  if (kelda::fuzz::writtenCells(*first) != kelda::fuzz::writtenCells(*second)) std::abort();
  return 0;
}
