// The CODEPAGE record's values and the pages they name.
#include <gtest/gtest.h>

#include "kelda/biff/code_pages.h"

namespace kelda::biff {
namespace {

TEST(CodePageTest, MapsCodepageRecordValues) {
  struct Case {
    uint16_t value;
    std::optional<uint32_t> page;
  };
  const Case cases[] = {
      {1200, 1252},    {0x8001, 1252},        {367, 1252},       {21010, 1252},
      {0x8000, 10000}, {10000, 10000},        {1251, 1251},      {932, 932},
      {437, 437},      {12345, std::nullopt}, {0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(pageFromCodepageRecord(c.value), c.page) << c.value;
}

}  // namespace
}  // namespace kelda::biff
