// Arbitrary bytes as the Workbook stream of a well-formed compound file, read through the
// control from a file (an in-memory one, so that no iteration touches the disk).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz/workbook_io.h"
#include "kelda/platform/storage/compound_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("workbook.xls", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  std::string file = kelda::storage::buildCompoundFile(
      u"Workbook", std::string_view(reinterpret_cast<const char*>(data), size));
  if (fd < 0 || ftruncate(fd, 0) != 0 ||
      pwrite(fd, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size())) {
    std::abort();
  }
  auto ctl = kelda::make<kelda::CKeldaCtrl>();
  kelda::biff::ReadResult result = ctl->read(std::u16string(path.begin(), path.end()));
  // A read that fails says why; a file that was found is never "no such file".
  if (!result && result.message.empty()) std::abort();
  if (result.outcome == kelda::biff::ReadOutcome::NoSuchFile) std::abort();
  return 0;
}
