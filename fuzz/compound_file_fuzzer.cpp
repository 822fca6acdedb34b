// Arbitrary bytes as a compound file: parse, then read every stream of the root. Whatever the
// header claims, parsing must end, stay within memory proportional to the input and never
// yield more stream bytes than the file holds. The first stream, gathered in place, must
// equal its copy.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "kelda/platform/storage/compound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kelda::storage::CompoundFile;
  std::string why;
  auto file = CompoundFile::parse(std::string(reinterpret_cast<const char*>(data), size), &why);
  if (!file) {
    if (why.empty()) std::abort();  // a rejected file always says why
    return 0;
  }
  std::optional<std::string> first;
  std::u16string firstName;
  for (const kelda::storage::DirectoryEntry& entry : file->rootEntries()) {
    auto stream = file->readStream(entry.name);
    if (entry.isStream && !stream) std::abort();  // names may repeat, so only this way round
    if (stream && stream->size() > size) std::abort();
    if (stream && !first) {
      first = std::move(stream);
      firstName = entry.name;
    }
  }
  if (first) {
    auto gathered = file->gatherStream(firstName);
    if (gathered && *gathered != *first) std::abort();
  }
  return 0;
}
