// Arbitrary bytes as an XML Spreadsheet 2003 document, read into a fresh control's workbook and
// exported again.
#include <string_view>

#include "kelda/control/control.h"
#include "kelda/xml/spreadsheet_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto ctl = kelda::make<kelda::CKeldaCtrl>();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (kelda::xml::readXml(bytes, ctl->workbook()).read) ctl->writeXml();
  return 0;
}
