#pragma once
// Helpers for the writer tests: the records of a written stream, and workbooks to write.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kelda/control/control.h"

namespace kelda::test {

struct Rec {
  uint16_t type;
  std::string data;
  size_t offset;  // of the record header in the stream
};

// Splits a workbook stream into its records.
std::vector<Rec> recordsOf(std::string_view stream);
// The records of one type, in stream order.
std::vector<Rec> recordsOf(std::string_view stream, uint16_t type);
// The data of the only record of a type in a substream (0 globals, 1 the first sheet...).
std::string only(std::string_view stream, uint16_t type, size_t substream = 0);

// Bytes from a list of values, for annotated expected records.
std::string bytes(std::initializer_list<uint8_t> values);
uint16_t u16At(std::string_view data, size_t at);
uint32_t u32At(std::string_view data, size_t at);

// A control with the default formatting of a new workbook and named worksheets.
Ref<CKeldaCtrl> newBook(std::initializer_list<std::u16string_view> sheets = {u"Sheet1"});
// The workbook stream the writer builds for a control.
std::string streamOf(CKeldaCtrl& ctl);

}  // namespace kelda::test
