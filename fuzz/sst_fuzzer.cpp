// Arbitrary bytes as an SST record and what follows it: the bytes go after a BIFF8 BOF, the
// table is read from the first record on, and it must end within the input, holding no more
// strings than the input has room for; written again and read back, it gives the same strings.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kelda/biff/sst_io.h"
#include "kelda/biff/writer/emit.h"
#include "kelda/biff/writer/record_stream.h"

namespace {

// BOF: number 0x0809, 16 bytes (BIFF8 version, workbook globals, build, year, history).
const std::string kBof("\x09\x08\x10\x00\x00\x06\x05\x00\xBB\x0D\xCC\x07\0\0\0\0\0\0\0\0", 20);

// Reads the table that starts right after the BOF of `bytes`; `end` gets the position after it.
kelda::CSST readAfterBof(const std::string& bytes, uint64_t* end) {
  kelda::biff::RecordReader in({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 6);
  in.seek(kBof.size());
  kelda::CSST sst;
  const kelda::biff::Record first = in.next();
  kelda::biff::readSST(in, first, sst);
  *end = in.tell();
  return sst;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes = kBof + std::string(reinterpret_cast<const char*>(data), size);
  uint64_t end = 0;
  kelda::CSST sst = readAfterBof(bytes, &end);
  if (end > bytes.size()) std::abort();
  // Every string takes at least its 2-byte count and option byte.
  if (sst.size() > size / 3 + 1) std::abort();

  kelda::biff::RecordStream out;
  kelda::biff::writeSST(out, sst);
  kelda::CSST again = readAfterBof(kBof + out.take(), &end);
  if (again.size() != sst.size()) std::abort();
  for (size_t i = 0; i < sst.size(); ++i) {
    if (again.Get(static_cast<int64_t>(i)) != sst.Get(static_cast<int64_t>(i))) std::abort();
  }
  return 0;
}
