// What a file holds that the model does not keep is counted by kind: on streams built here,
// and on the corpus against a count made by walking each workbook stream's records.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "kelda/biff/crypto/workbook_decryption.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/storage/compound_file.h"
#include "tests/reader/biff_bytes.h"
#include "tests/support/corpus_expectations.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

using K = UnkeptFeature;

// Each call builds its own control, so no counts carry over from another stream. The counts are
// returned by value because the control that holds them goes away here. A failed read is reported
// but does not stop the caller, which then compares whatever was counted.
UnkeptFeatures readCounts(const std::string& stream) {
  auto ctl = make<CKeldaCtrl>();
  biff::CXLSRead reader(ctl->workbook());
  biff::ReadResult result = reader.readBytes(stream);
  EXPECT_TRUE(result) << result.message;
  return ctl->workbook().unkept;
}

// An OBJ whose first subrecord is the common object data (type, id, flags), then ftEnd.
std::string obj(uint16_t type, uint16_t flags = 0) {
  // The 18 bytes of the first subrecord are type, id and flags (2 each) and 12 zeros. With its
  // 4-byte header before it, the type lies at offset 4 of the data and the flags at 8, where
  // countRecords looks for them too.
  return rec(0x005D,
             u16(0x0015) + u16(18) + u16(type) + u16(1) + u16(flags) + zeros(12) + u16(0) + u16(0));
}
// A FEAT of a shared-feature kind: future-record header, kind, no ranges.
std::string feat(uint16_t kind) {
  // The record number again and 10 zeros make a 12-byte header, so the kind lies at offset 12, the
  // place countRecords reads it from.
  return rec(0x0868,
             u16(0x0868) + zeros(10) + u16(kind) + u8(0) + u32(0) + u16(0) + u32(0) + u16(0));
}

TEST(UnkeptRead, EachFeatureIsCountedByItsRecords) {
  // The chart substream carries a button object and a DV record of its own, so a reader that did
  // not keep the substream apart would meet them as the sheet's.
  const std::string chart = bof8(0x0020) + obj(0x07) + rec(0x01BE, zeros(20)) + eof();
  struct Case {
    const char* what;
    std::string globals, sheet;
    K kind;
    uint64_t count;
  } cases[] = {
      {"embedded charts, their substream's records not counted", "", chart + chart,
       K::EmbeddedChart, 2},
      {"DV records", "", rec(0x01B2, zeros(18)) + rec(0x01BE, zeros(20)) + rec(0x01BE, zeros(20)),
       K::DataValidationRule, 2},
      {"a DV without its DVAL", "", rec(0x01BE, zeros(20)), K::DataValidationRule, 1},
      {"CF and CF12 records, not their CONDFMT", "",
       rec(0x01B0, zeros(14)) + rec(0x01B1, zeros(12)) + rec(0x01B1, zeros(12)) +
           rec(0x0879, zeros(26)) + rec(0x087A, zeros(30)),
       K::ConditionalFormatRule, 3},
      {"an autofilter and its columns", "", rec(0x009D, u16(2)) + rec(0x009E, zeros(16)),
       K::AutoFilter, 1},
      {"OBPROJ", rec(0x00D3, ""), "", K::VbaProject, 1},
      {"workbook structure protected", rec(0x0012, u16(1)), "", K::WorkbookProtection, 1},
      {"workbook windows protected, with a password", rec(0x0019, u16(1)) + rec(0x0013, u16(7)), "",
       K::WorkbookProtection, 1},
      {"workbook protection records that protect nothing",
       rec(0x0012, u16(0)) + rec(0x0019, u16(0)) + rec(0x0013, u16(0)), "", K::WorkbookProtection,
       0},
      {"editable ranges of a protected sheet", "", feat(2) + feat(2), K::EditableRange, 2},
      {"ignored-error ranges", "", feat(3), K::IgnoredErrorRange, 1},
      {"FEAT11 and FEAT12 tables", "", rec(0x0872, zeros(30)) + rec(0x0878, zeros(30)), K::Table,
       2},
      {"button, check box, list, drop-down", "", obj(0x07) + obj(0x0B) + obj(0x12) + obj(0x14),
       K::FormControl, 4},
      {"drop-downs of autofilters and validation lists", "", obj(0x14, 0x0100) + obj(0x14, 0x0111),
       K::FormControl, 0},
      {"group, line, rectangle, oval, arc, text box, polygon, drawing object", "",
       obj(0x00) + obj(0x01) + obj(0x02) + obj(0x03) + obj(0x04) + obj(0x06) + obj(0x09) +
           obj(0x1E),
       K::Shape, 8},
      {"pictures and comments are kept", "", obj(0x08) + obj(0x19), K::Shape, 0},
      {"a chart's object: counted by its substream", "", obj(0x05), K::EmbeddedChart, 0},
      {"pivot tables", "", rec(0x00B0, zeros(44)) + rec(0x00B0, zeros(44)), K::PivotTable, 2},
      {"external caches, not their CRN cells", rec(0x0059, u16(2)) + rec(0x005A, zeros(5)), "",
       K::ExternalCache, 1},
      {"scenarios", "", rec(0x00AE, zeros(8)) + rec(0x00AF, zeros(20)), K::Scenario, 1},
      {"custom views", rec(0x01A9, zeros(60)) + rec(0x01A9, zeros(60)),
       rec(0x01AA, zeros(16)) + rec(0x01AB, ""), K::CustomView, 2},
      {"a sheet background", "", rec(0x00E9, zeros(20)), K::SheetBackground, 1},
      {"a web query", "", rec(0x01AD, zeros(20)), K::WebQuery, 1},
  };
  for (const Case& c : cases) {
    // Only the kind the case names is compared. The summary in the message shows what else was
    // counted when a case fails.
    const UnkeptFeatures counts = readCounts(book8({{"S", c.sheet}}, c.globals));
    EXPECT_EQ(counts.count(c.kind), c.count) << c.what << ": " << counts.summary();
  }
}

// BIFF5-BIFF7 objects: the type after the object count. Their pictures are not read, and
// their drop-downs are not told apart from those of autofilters, so not counted.
TEST(UnkeptRead, OlderObjectsAreCountedByType) {
  // Here the type comes after a 4-byte object count, at offset 4, with no subrecord header before
  // it.
  auto obj5 = [](uint16_t type) { return rec(0x005D, u32(1) + u16(type) + u16(1) + zeros(30)); };
  // Of the eight objects, 0x01 and 0x06 are the two shapes, 0x07 and 0x0B the two form controls
  // and the two 0x08 the pictures. 0x14 (drop-down) and 0x05 (chart) must add nothing.
  const std::string body = obj5(0x01) + obj5(0x06) + obj5(0x07) + obj5(0x0B) + obj5(0x08) +
                           obj5(0x08) + obj5(0x14) + obj5(0x05);
  // The BOUNDSHEET gives 0 as the sheet's position; the sheet's substream simply follows the EOF
  // of the globals.
  const std::string stream = bof5(0x0005) + rec(0x0085, u32(0) + u8(0) + u8(0) + u8(1) + "S") +
                             eof() + bof5(0x0010) + body + eof();
  const UnkeptFeatures counts = readCounts(stream);
  // The shapes come first in the stream but second here: the summary does not follow the order of
  // the records.
  EXPECT_EQ(counts.summary(), "2 form controls, 2 shapes, 2 pictures");
}

TEST(UnkeptRead, ChartSheetsAreCountedAndARereadStartsAfresh) {
  auto ctl = make<CKeldaCtrl>();
  // Both sheets are declared with type 2, and each has an empty chart substream directly after the
  // globals, at depth 1 rather than inside a sheet.
  const std::string charts = bof8(0x0005) + boundSheet8("C1", 2) + boundSheet8("C2", 2) + eof() +
                             bof8(0x0020) + eof() + bof8(0x0020) + eof();
  biff::CXLSRead reader(ctl->workbook());
  ASSERT_TRUE(reader.readBytes(charts));
  EXPECT_EQ(ctl->workbook().unkept.summary(), "2 chart sheets");
  // The same reader fills the same workbook a second time, so the two chart sheets would still be
  // listed if a read did not clear the earlier counts.
  ASSERT_TRUE(reader.readBytes(book8({{"S", ""}})));
  EXPECT_TRUE(ctl->workbook().unkept.empty()) << ctl->workbook().unkept.summary();
}

TEST(UnkeptRead, SummaryNamesOneAndCountsSeveral) {
  UnkeptFeatures u;
  EXPECT_EQ(u.summary(), "");
  u.add(K::EmbeddedChart, 2);
  u.add(K::DataValidationRule, 14);
  // add() sums what it is given, while note() records only that the feature is there: two notes
  // still read "a VBA project". A count of one is written with an article, a larger one with its
  // number.
  u.note(K::VbaProject);
  u.note(K::VbaProject);
  EXPECT_EQ(u.summary(), "2 charts, 14 data-validation rules, a VBA project");
  u.clear();
  u.add(K::AutoFilter);
  EXPECT_EQ(u.summary(), "an autofilter");
}

// The protection of a sheet is kept: its flag and its password's verifier, in either order;
// a sheet whose PROTECT is 0 is not protected.
TEST(UnkeptRead, SheetProtectionIsKept) {
  struct Case {
    std::string body;
    bool isProtected;
    uint16_t verifier;
  } cases[] = {
      {rec(0x0012, u16(1)) + rec(0x0013, u16(0x83AF)), true, 0x83AF},
      {rec(0x0013, u16(0x83AF)) + rec(0x0012, u16(1)), true, 0x83AF},
      {rec(0x0012, u16(1)), true, 0},
      {rec(0x0012, u16(0)), false, 0},
  };
  for (const Case& c : cases) {
    auto ctl = make<CKeldaCtrl>();
    biff::CXLSRead reader(ctl->workbook());
    // Inside a sheet these records must set the sheet's own protection and leave no
    // WorkbookProtection count, hence the check below that nothing is unkept. Without a PASSWORD
    // record the verifier stays 0.
    ASSERT_TRUE(reader.readBytes(book8({{"S", c.body}})));
    const CWorksheet& sheet = *ctl->workbook().worksheets.at(0);
    EXPECT_EQ(sheet.isProtected(), c.isProtected);
    EXPECT_EQ(sheet.passwordVerifier(), c.verifier);
    EXPECT_TRUE(ctl->workbook().unkept.empty()) << ctl->workbook().unkept.summary();
  }
}

// ---- the corpus ----

uint16_t at16(std::string_view s, size_t at) {
  // Little-endian: the bytes 09 08 give 0x0809. The casts to uint8_t keep bytes from 0x80 up from
  // being sign-extended. A read past the end gives 0, so a short record counts as if its field
  // were zero.
  return at + 2 <= s.size() ? uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8) : 0;
}

// The counts made from the records themselves: every record outside chart substreams, by
// number (and for OBJ and FEAT by the kind their data names).
struct RecordCount {
  uint64_t counts[kUnkeptFeatureCount] = {};
  bool encrypted = false;      // a FILEPASS: the data after it is not plain
  uint64_t biff8Pictures = 0;  // OBJ records of BIFF8 pictures, read or not
  void add(K kind) { ++counts[size_t(kind)]; }
  void note(K kind) { counts[size_t(kind)] = 1; }
};

// Walks the stream once, record by record, without the reader's code, so that the two counts check
// each other. BOF and EOF records keep the state that decides whose records the others are.
RecordCount countRecords(std::string_view s) {
  RecordCount c;
  int depth = 0;           // substreams open: 1 in the globals or a sheet, 2 in an embedded chart
  bool inChart = false;    // inside a chart substream, whose records are its own
  bool inGlobals = false;  // inside the workbook globals
  bool first = true;
  bool biff5 = false;  // a BIFF5-BIFF7 stream
  for (size_t at = 0; at + 4 <= s.size();) {
    const uint16_t number = at16(s, at), length = at16(s, at + 2);
    // substr() cuts the data of a last record whose length runs past the end; the position then
    // lies beyond the stream and the loop stops.
    const std::string_view data = s.substr(at + 4, length);
    at += 4 + length;
    if (number == 0x0809 || number == 0x0209 || number == 0x0409 || number == 0x0009) {
      const uint16_t type = at16(data, 2);
      ++depth;
      // The first BOF alone settles the layout of OBJ records for the whole stream.
      if (first) biff5 = number == 0x0809 && at16(data, 0) == 0x0500;
      // Only the first substream can be the globals. This matters for records 0x0012 and 0x0013,
      // which mean workbook protection there and sheet protection in a sheet.
      inGlobals = first && (type == 0x0005 || type == 0x0100);  // a workbook's globals
      first = false;
      if (type == 0x0020 && !inChart) {
        // A chart BOF at depth 2 was opened inside a sheet; at depth 1 it stands alone and is a
        // chart sheet.
        if (depth == 2) c.add(K::EmbeddedChart);
        if (depth == 1 && number == 0x0809) c.add(K::ChartSheet);
        inChart = true;
      }
      continue;
    }
    if (number == 0x000A) {
      // A stray EOF must not take the depth below 0, or later charts would be classed at the wrong
      // depth. The EOF of an embedded chart goes from 2 to 1, and the sheet's records count again.
      if (--depth <= 0) depth = 0, inGlobals = false;
      inChart = false;
      continue;
    }
    // This comes after the BOF and EOF handling, so that the end of a chart is still seen while
    // its other records are skipped.
    if (inChart) continue;
    switch (number) {
      case 0x002F:
        c.encrypted = true;
        break;
      case 0x01BE:
        c.add(K::DataValidationRule);
        break;
      case 0x01B1:
      case 0x087A:
        c.add(K::ConditionalFormatRule);
        break;
      case 0x009D:
        c.add(K::AutoFilter);
        break;
      case 0x00D3:
        c.note(K::VbaProject);
        break;
      case 0x0012:
      case 0x0013:
        if (inGlobals && at16(data, 0)) c.note(K::WorkbookProtection);
        break;
      case 0x0019:
        if (at16(data, 0)) c.note(K::WorkbookProtection);
        break;
      case 0x0868:
        // Other shared-feature kinds are left out of the count.
        if (at16(data, 12) == 2) c.add(K::EditableRange);
        if (at16(data, 12) == 3) c.add(K::IgnoredErrorRange);
        break;
      case 0x0872:
      case 0x0878:
        c.add(K::Table);
        break;
      case 0x00B0:
        c.add(K::PivotTable);
        break;
      case 0x0059:
        c.add(K::ExternalCache);
        break;
      case 0x00AF:
        c.add(K::Scenario);
        break;
      case 0x01A9:
        c.add(K::CustomView);
        break;
      case 0x00E9:
        c.add(K::SheetBackground);
        break;
      case 0x01AD:
        c.add(K::WebQuery);
        break;
      case 0x005D:
        if (biff5) {  // the type follows the object count
          const uint16_t type = at16(data, 4);
          if (type <= 0x04 || type == 0x06 || type == 0x09) c.add(K::Shape);
          // The range stops at 0x13, leaving out drop-downs (0x14), which here cannot be told from
          // those of autofilters.
          if (type == 0x07 || (type >= 0x0B && type <= 0x13)) c.add(K::FormControl);
          if (type == 0x08) c.add(K::Picture);
        } else if (at16(data, 0) == 0x0015) {  // BIFF8: the common object data comes first
          const uint16_t type = at16(data, 4), flags = at16(data, 8);
          if (type <= 0x04 || type == 0x06 || type == 0x09 || type == 0x1E) c.add(K::Shape);
          // Pictures are tallied apart from the counts, since the caller first has to take off
          // those the reader kept.
          if (type == 0x08) ++c.biff8Pictures;
          // Flag 0x0100 marks a drop-down that belongs to an autofilter or validation list: 0x0111
          // has it set and is not counted.
          if (type == 0x07 || (type >= 0x0B && type <= 0x14 && !(flags & 0x0100)))
            c.add(K::FormControl);
        }
        break;
      default:
        break;
    }
  }
  return c;
}

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives an
// empty string.
std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(UnkeptRead, CorpusCountsAgreeWithTheRecords) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus beside the checkout";
  uint64_t total[kUnkeptFeatureCount] = {}, files[kUnkeptFeatureCount] = {};
  size_t compared = 0, decrypted = 0;
  for (const auto& path : corpusFiles()) {
    const std::string name = path.filename().string();
    const std::string bytes = fileBytes(path);
    bool vba = false;
    // A VBA project may show as a storage in the compound file's root, which a walk of the
    // workbook stream cannot see.
    if (auto file = storage::CompoundFile::parse(bytes))
      for (const auto& entry : file->rootEntries())
        vba |= entry.isStorage && storage::sameEntryName(entry.name, u"_VBA_PROJECT_CUR");
    CXLSStream stream;
    const uint8_t version = stream.openMemory(bytes);
    if (version == 0) continue;  // no workbook stream in it
    RecordCount expected = countRecords(stream.data());
    // An encrypted file's records are walked in the decrypted stream.
    std::optional<biff::crypto::Password> password;
    // The first walk went over encrypted data, so its counts are replaced below. An empty known
    // password is passed as none at all, both here and to the read.
    if (expected.encrypted) {
      const auto known = corpusPasswords().find(name);
      if (known == corpusPasswords().end()) continue;  // stays closed
      if (!known->second.empty()) password.emplace(known->second);
      biff::crypto::Decryption d =
          biff::crypto::decryptWorkbook(stream.data(), version, password ? &*password : nullptr);
      ASSERT_EQ(d.outcome, biff::crypto::Unlock::Decrypted) << name;
      expected = countRecords(d.plain);
      ++decrypted;
    }
    // This must follow the recount above, which would overwrite it. note() keeps the count at 1
    // when an OBPROJ record has already set it.
    if (vba) expected.note(K::VbaProject);
    auto ctl = make<CKeldaCtrl>();
    const biff::ReadResult result =
        ctl->read(fromUtf8(path.string()), password ? &*password : nullptr);
    if (!result) continue;  // not a workbook the reader reads; other tests say why
    ++compared;
    const UnkeptFeatures& got = ctl->workbook().unkept;
    // BIFF8 pictures are read from the drawing; those that are not are counted.
    uint64_t kept = 0;
    for (size_t i = 0; i < ctl->workbook().worksheets.size(); ++i)
      kept += ctl->workbook().worksheets.at(i)->pictures().size();
    EXPECT_GE(expected.biff8Pictures, kept) << name;
    // With 5 picture objects and 3 pictures kept, 2 are expected as unkept. The check above
    // reports more kept than found, where this unsigned difference would wrap.
    expected.counts[size_t(K::Picture)] += expected.biff8Pictures - kept;
    for (size_t i = 0; i < kUnkeptFeatureCount; ++i) {
      const auto kind = K(i);
      EXPECT_EQ(got.count(kind), expected.counts[i])
          << name << ": " << unkeptFeatureName(kind).key << " (read: " << got.summary() << ")";
      total[i] += got.count(kind);
      files[i] += got.count(kind) ? 1 : 0;
    }
  }
  // Files are skipped for several reasons above, so this keeps the test from passing with little
  // or nothing compared.
  EXPECT_GT(compared, 100u);
  std::printf("%zu files compared, %zu of them decrypted\n", compared, decrypted);
  for (size_t i = 0; i < kUnkeptFeatureCount; ++i)
    std::printf("  %-24s %6llu in %3llu files\n", unkeptFeatureName(K(i)).key,
                static_cast<unsigned long long>(total[i]),
                static_cast<unsigned long long>(files[i]));
}

}  // namespace
}  // namespace kelda::test
