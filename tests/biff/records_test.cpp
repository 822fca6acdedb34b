// The record catalogue: numbers, names and minimum lengths, and its lookups.
#include <gtest/gtest.h>

#include "kelda/biff/reader/handler_table.h"
#include "kelda/biff/records.h"

namespace kelda::biff {
namespace {

TEST(RecordCatalogueTest, NamesNumbersAndMinimumLengths) {
  struct Case {
    uint16_t number;
    const char* name;
    std::array<uint8_t, kFamilies> minLength;
  };
  // Each row gives one minimum per Family value. A minimum of 0 also comes back for unknown
  // numbers, so only findRecordKind tells a known record without a limit from an unknown one.
  // Several numbers can share a name, as BOF and DIMENSIONS do.
  const Case cases[] = {
      {0x0009, "BOF", {4, 4, 4, 4}},          {0x0809, "BOF", {4, 4, 4, 4}},
      {0x003C, "CONTINUE", {0, 0, 0, 0}},     {0x00FC, "SST", {8, 8, 8, 8}},
      {0x00FD, "LABELSST", {10, 10, 10, 10}}, {0x0085, "BOUNDSHEET", {1, 1, 7, 8}},
      {0x0000, "DIMENSIONS", {8, 8, 8, 12}},  {0x0200, "DIMENSIONS", {8, 8, 8, 12}},
      {0x0006, "FORMULA", {15, 14, 14, 14}},  {0x04BC, "SHRFMLA", {0, 0, 0, 0}},
      {0x002F, "FILEPASS", {0, 0, 0, 0}},     {0x1033, "BEGIN", {0, 0, 0, 0}},
      {0x1034, "END", {0, 0, 0, 0}},          {0x0800, "HLINKTOOLTIP", {10, 10, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordKind* kind = findRecordKind(c.number);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(recordName(c.number), c.name);
    EXPECT_EQ(recordLabel(c.number), c.name);
    for (int f = 0; f < kFamilies; ++f) {
      EXPECT_EQ(kind->minLength[f], c.minLength[size_t(f)]) << "family " << f;
      EXPECT_EQ(minRecordLength(c.number, Family(f)), c.minLength[size_t(f)]);
    }
  }
}

TEST(RecordCatalogueTest, UnknownNumbersHaveNoNameAndAreLabelledInHex) {
  for (uint16_t number : {0x0030, 0x7FFF, 0xFFFF}) {
    // Only this lookup gives null; the other two answer with an empty name and a minimum of 0, so
    // callers can use them for any number without a check.
    EXPECT_EQ(findRecordKind(number), nullptr);
    EXPECT_EQ(recordName(number), "");
    EXPECT_EQ(minRecordLength(number, kFamilyBiff8), 0u);
  }
  EXPECT_EQ(recordLabel(0x7FFF), "0x7FFF");
  EXPECT_EQ(hex4(0x00AB), "0x00AB");
}

TEST(RecordCatalogueTest, NumbersByNameIgnoreCase) {
  // Vector equality makes the ascending order part of what is checked.
  EXPECT_EQ(recordNumbersNamed("bof"), (std::vector<uint16_t>{0x0009, 0x0209, 0x0409, 0x0809}));
  EXPECT_EQ(recordNumbersNamed("LabelSST"), std::vector<uint16_t>{0x00FD});
  // One letter short of LABELSST: the whole name must match, not just its start.
  EXPECT_TRUE(recordNumbersNamed("LABELSS").empty());
  EXPECT_TRUE(recordNumbersNamed("").empty());
}

TEST(RecordCatalogueTest, VersionFamiliesAndLengthLimits) {
  // Indexed by version - 1. The version is not the number in the family's name: 2 and 3 give
  // kFamilyBiff3to4, 4 and 5 give kFamilyBiff5to7.
  const Family families[] = {kFamilyBiff2,    kFamilyBiff3to4, kFamilyBiff3to4,
                             kFamilyBiff5to7, kFamilyBiff5to7, kFamilyBiff8};
  for (int version = 1; version <= 6; ++version) {
    EXPECT_EQ(familyOf(version), families[version - 1]) << version;
    EXPECT_EQ(maxRecordData(version), version == 6 ? 8224u : 2080u) << version;
  }
}

// The handler table takes every minimum from the catalogue.
TEST(RecordCatalogueTest, HandlerTableMinimumsComeFromTheCatalogue) {
  size_t handled = 0;
  for (const RecordKind& kind : recordKinds()) {
    // Numbers from kNumbers up are not passed to findHandler; they and kinds without a handler are
    // skipped.
    const HandlerEntry* e = kind.number < kNumbers ? findHandler(kind.number) : nullptr;
    if (!e) continue;
    ++handled;
    for (int f = 0; f < kFamilies; ++f) EXPECT_EQ(e->minLength[f], kind.minLength[f]) << kind.name;
  }
  // Without this the test would pass when no kind had a handler and nothing was compared.
  EXPECT_GT(handled, 0u);
}

}  // namespace
}  // namespace kelda::biff
