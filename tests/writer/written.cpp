/*
 * Splits the byte stream that CXLSWrite builds into records, each a two-byte type, a two-byte
 * length and its data, so that a test can look at single records. streamOf writes a control that
 * newBook set up, recordsOf walks the result, and only finds its substream by counting the 0x0809
 * (BOF) records passed so far. A cut-off record or a stray tail fails the running test, and the
 * records read up to there are still returned.
 */
#include "tests/writer/written.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kelda/biff/writer/xls_write.h"

namespace kelda::test {

std::vector<Rec> recordsOf(std::string_view stream) {
  std::vector<Rec> out;
  size_t at = 0;
  while (at + 4 <= stream.size()) {
    uint16_t type = u16At(stream, at), length = u16At(stream, at + 2);
    if (at + 4 + length > stream.size()) {
      ADD_FAILURE() << "record at " << at << " runs past the stream";
      break;
    }
    out.push_back({type, std::string(stream.substr(at + 4, length)), at});
    at += 4 + length;
  }
  EXPECT_EQ(at, stream.size()) << "stray bytes after the last record";
  return out;
}

std::vector<Rec> recordsOf(std::string_view stream, uint16_t type) {
  std::vector<Rec> out;
  for (auto& r : recordsOf(stream))
    if (r.type == type) out.push_back(r);
  return out;
}

std::string only(std::string_view stream, uint16_t type, size_t substream) {
  std::vector<Rec> found;
  size_t bofs = 0;
  // bofs is 0 before the first BOF, so substream 0 matches while it is 1.
  for (auto& r : recordsOf(stream)) {
    if (r.type == 0x0809) ++bofs;
    if (bofs == substream + 1 && r.type == type) found.push_back(r);
  }
  EXPECT_EQ(found.size(), 1u) << "records of type " << type << " in substream " << substream;
  return found.empty() ? std::string() : found[0].data;
}

std::string bytes(std::initializer_list<uint8_t> values) {
  return std::string(values.begin(), values.end());
}

uint16_t u16At(std::string_view data, size_t at) {
  // Low byte first: 34 12 gives 0x1234. The uint8_t casts stop a byte of 0x80 or more from being
  // sign-extended.
  return uint16_t(uint8_t(data[at]) | uint8_t(data[at + 1]) << 8);
}

uint32_t u32At(std::string_view data, size_t at) {
  return u16At(data, at) | uint32_t(u16At(data, at + 2)) << 16;
}

Ref<CKeldaCtrl> newBook(std::initializer_list<std::u16string_view> sheets) {
  auto ctl = make<CKeldaCtrl>();
  ctl->InitContent();
  for (auto name : sheets) ctl->Worksheets()->appendNew(std::u16string(name));
  return ctl;
}

std::string streamOf(CKeldaCtrl& ctl) {
  return CXLSWrite(ctl.workbook()).buildStream();
}

}  // namespace kelda::test
