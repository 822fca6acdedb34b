// The options of one open through the C interface: the code page of an old file that names
// none holds for that open only, from a path and from bytes alike; a page the library does
// not support and options too short to hold a field are the caller's mistake.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>

#include "kelda/kelda.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/codepage/codepage.h"
#include "tests/support/paths.h"
#include "tests/support/record_builder.h"

namespace kelda::test {
namespace {

// A BIFF5 workbook without a CODEPAGE record whose one cell holds the byte 0xE4.
std::string plainBiff5() {
  RecordBuilder b;
  b.bof5(0x0005, 3500, 1995);
  b.begin(0x0085).u32(0).u8(0).u8(0).u8(1).bytes("S").end().eof();
  b.bof5(0x0010, 3500, 1995);
  b.begin(0x0204).u16(0).u16(0).u16(15).u16(1).bytes("\xE4").end().eof();
  return b.str();
}

std::string firstText(kelda_book* book) {
  char text[16];
  size_t size = 0;
  EXPECT_EQ(kelda_cell_text(book, 0, 0, 0, text, sizeof text, &size), KELDA_OK)
      << kelda_last_error();
  return std::string(text, size);
}

TEST(CInterfaceOpenOptions, TheCodePageOfOneOpen) {
  const std::string bytes = plainBiff5();
  const std::string path = (scratchDir("open_options") / "plain.xls").string();
  std::ofstream(path, std::ios::binary) << bytes;
  const std::string processText = toUtf8(codepage::decode("\xE4", codepage::defaultCodePage()));
  struct Case {
    uint32_t page;
    std::string text;
  };
  const Case cases[] = {
      {1251, "\xD0\xB4"}, {1250, "\xC3\xA4"}, {1253, "\xCE\xB4"}, {0, processText}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const kelda_open_options options{sizeof options, nullptr, c.page};
    kelda_book* book = nullptr;
    ASSERT_EQ(kelda_open_file_with(path.c_str(), &options, &book), KELDA_OK) << kelda_last_error();
    EXPECT_EQ(firstText(book), c.text);
    kelda_close(book);
    ASSERT_EQ(kelda_open_memory_with(bytes.data(), bytes.size(), &options, &book), KELDA_OK);
    EXPECT_EQ(firstText(book), c.text);
    kelda_close(book);
  }
  // Without options, and with the plain calls, the process-wide page.
  kelda_book* book = nullptr;
  ASSERT_EQ(kelda_open_file_with(path.c_str(), nullptr, &book), KELDA_OK);
  EXPECT_EQ(firstText(book), processText);
  kelda_close(book);
  ASSERT_EQ(kelda_open_file(path.c_str(), nullptr, &book), KELDA_OK);
  EXPECT_EQ(firstText(book), processText);
  kelda_close(book);
}

TEST(CInterfaceOpenOptions, RefusesPagesItLacksAndOptionsWithoutFields) {
  const std::string bytes = plainBiff5();
  kelda_book* book = reinterpret_cast<kelda_book*>(&book);
  const kelda_open_options unknown{sizeof unknown, nullptr, 77};
  EXPECT_EQ(kelda_open_memory_with(bytes.data(), bytes.size(), &unknown, &book),
            KELDA_ERROR_ARGUMENT);
  EXPECT_EQ(book, nullptr);
  EXPECT_NE(std::strstr(kelda_last_error(), "code page 77"), nullptr) << kelda_last_error();
  const kelda_open_options empty{0, nullptr, 1251};
  EXPECT_EQ(kelda_open_memory_with(bytes.data(), bytes.size(), &empty, &book),
            KELDA_ERROR_ARGUMENT);
  // Options of an older caller, which end before the page: the page is not read.
  const kelda_open_options older{offsetof(kelda_open_options, code_page), nullptr, 77};
  ASSERT_EQ(kelda_open_memory_with(bytes.data(), bytes.size(), &older, &book), KELDA_OK);
  kelda_close(book);
}

}  // namespace
}  // namespace kelda::test
