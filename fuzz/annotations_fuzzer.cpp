// Arbitrary bytes as the records of a worksheet (HLINK, NOTE, OBJ, TXO and what follows them,
// as the seeds hold): they go between the BOF and EOF of the only sheet of a minimal BIFF8
// workbook, which is then read.
#include <string>

#include "fuzz/workbook_io.h"

namespace {

std::string bof(char type) {
  // BOF: BIFF8 version, substream type, build, year, history and lowest version.
  return std::string("\x09\x08\x10\x00\x00\x06", 6) + type +
         std::string("\x00\xBB\x0D\xCC\x07\0\0\0\0\0\0\0\0", 13);
}

const std::string kEof("\x0A\x00\x00\x00", 4);
// BOUNDSHEET: stream offset (unused by the reader), visible worksheet, 6 compressed characters.
const std::string kBoundSheet("\x85\x00\x0E\x00\0\0\0\0\x00\x00\x06\x00Sheet1", 18);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string head = bof(0x05) + kBoundSheet + kEof + bof(0x10);
  std::string stream = head;
  stream.append(reinterpret_cast<const char*>(data), size);
  stream += kEof;
  auto ctl = kelda::make<kelda::CKeldaCtrl>();
  kelda::fuzz::readStream(*ctl, kelda::fuzz::bytesOf(stream));
  return 0;
}
