// Arbitrary bytes read as a plain workbook stream, then exported as XML and written as a
// file: whatever was read can always be exported, can be written (or the writer raises an
// error that says why), and the written file reads.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/workbook_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    // Memory-backed when the machine has it: every write ends with a flush to the disk.
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string pattern = base / "kelda-write-fuzzer-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
  static const std::u16string target = std::filesystem::path(folder + "/book.xls").u16string();

  auto ctl = kelda::make<kelda::CKeldaCtrl>();
  kelda::fuzz::readStream(*ctl, {data, size});
  if (ctl->writeXml().empty()) std::abort();
  try {
    if (!ctl->write(target)) std::abort();  // the folder exists and is ours
  } catch (const kelda::Error& e) {
    if (!*e.what()) std::abort();
    return 0;
  }
  auto again = kelda::make<kelda::CKeldaCtrl>();
  if (!again->read(target)) std::abort();
  return 0;
}
