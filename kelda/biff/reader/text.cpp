/*
 * Decodes a BIFF8 string by handing the record's bytes from its flags byte on to the codec.
 */
#include "kelda/biff/reader/text.h"

#include "kelda/biff/codecs.h"

namespace kelda::biff {

std::u16string decodeUnicode(const Record& r, size_t flagsAt, size_t count) {
  auto bytes = r.from(flagsAt);
  return decodeRecordString({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, count);
}

}  // namespace kelda::biff
