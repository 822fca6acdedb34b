// Read through the control: file-name rules, results, errors as automation errors,
// and every corpus file read without a fault.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "kelda/control/control.h"
#include "tests/reader/biff_bytes.h"
#include "tests/support/corpus_expectations.h"
#include "tests/support/dispatch.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

std::filesystem::path writeFixture(const std::string& name, const std::string& bytes) {
  auto path = scratchDir("control_read") / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(ControlRead, FileNameRules) {
  auto dir = scratchDir("control_read_names");
  std::string book = book8({{"S", rec(0x0203, cell(0, 0) + f64(1))}});
  std::ofstream(dir / "book.xls", std::ios::binary) << book;
  std::u16string path = fromUtf8((dir / "book.xls").string());

  auto ctl = create(u"Kelda.KeldaCtrl.2");
  Call padded = invoke(ctl.get(), u"Read", {S(u"  " + path + u"  ")});
  ASSERT_TRUE(padded.ok());
  EXPECT_TRUE(padded.asBool());
  EXPECT_EQ(invoke(ctl.get(), u"FileName").asString(), path);
  EXPECT_EQ(invoke(ctl.get(), u"FileFormat").asInt(), 6);

  // An omitted or blank name reads nothing, and the workbook was emptied first.
  for (auto args : {std::vector<Variant>{}, std::vector<Variant>{S(u"   ")}}) {
    Call r = invoke(ctl.get(), u"Read", args);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.asBool());
    EXPECT_EQ(invoke(invoke(ctl.get(), u"Worksheets").object().get(), u"Count").asInt(), 0);
  }

  Call missing = invoke(ctl.get(), u"Read", {S(u"/no/such/file.xls")});
  EXPECT_FALSE(missing.asBool());
  EXPECT_EQ(invoke(ctl.get(), u"FileFormat").asInt(), 0);
  EXPECT_EQ(invoke(ctl.get(), u"FileName").asString(), u"/no/such/file.xls");
}

TEST(ControlRead, CppResultSaysWhy) {
  struct Case {
    const char* what;
    std::string bytes;
    biff::ReadOutcome outcome;
  } cases[] = {
      {"plain text", "hello, world", biff::ReadOutcome::UnrecognisedBof},
      {"broken compound document", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + zeros(100),
       biff::ReadOutcome::NotWorkbook},
      {"encrypted", bof8(0x0005) + rec(0x002F, zeros(6)) + eof(), biff::ReadOutcome::NeedsPassword},
      {"cell outside a sheet", bof8(0x0005) + rec(0x0203, cell(0, 0) + f64(1)),
       biff::ReadOutcome::Failed},
  };
  auto ctl = make<CKeldaCtrl>();
  for (const auto& c : cases) {
    auto r = ctl->read(fromUtf8(writeFixture("f.xls", c.bytes).string()));
    EXPECT_EQ(r.outcome, c.outcome) << c.what;
    EXPECT_FALSE(r.message.empty()) << c.what;
  }
  EXPECT_EQ(ctl->read(u"/no/such/file.xls").outcome, biff::ReadOutcome::NoSuchFile);
}

TEST(ControlRead, ErrorsReachTheHostAsAutomationErrors) {
  auto path = writeFixture("bad.xls", bof8(0x0005) + rec(0x0203, cell(0, 0) + f64(1)));
  auto ctl = create(u"Kelda.KeldaCtrl.2");
  Call r = invoke(ctl.get(), u"Read", {S(fromUtf8(path.string()))});
  EXPECT_EQ(r.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(r.scode, E_INVALIDARG);
  EXPECT_NE(r.description.find(u"0x0203"), std::u16string::npos);
}

// Every corpus file reads without a fault. The encrypted ones open with the default password
// or their own, and then hold sheets; with a wrong password, or with none where the default
// does not fit, they stay closed and hold none; those whose password is unknown stay closed.
TEST(ControlRead, EveryCorpusFileReads) {
  auto files = corpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  std::map<std::string, std::string> encrypted;  // file -> BIFF version
  std::ifstream manifest(corpusDir() / "MANIFEST.tsv");
  for (std::string line; std::getline(manifest, line);) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
    if (f.size() > 5 && f[5].rfind("yes", 0) == 0) encrypted[f[0]] = f[4];
  }
  size_t opened = 0;
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    auto ctl = make<CKeldaCtrl>();
    auto it = encrypted.find(name);
    auto r = ctl->read(fromUtf8(path.string()));
    if (it == encrypted.end()) {
      EXPECT_FALSE(r.encryption.encrypted()) << name;
      EXPECT_NE(r.outcome, biff::ReadOutcome::NeedsPassword) << name;
      continue;
    }
    int expected = it->second == "BIFF8" ? 6 : 5;
    EXPECT_GE(ctl->workbook().fileFormat, expected - 1) << name;
    EXPECT_LE(ctl->workbook().fileFormat, expected) << name;
    // A fuzzed file (its only stream is "WORKBOOK") whose sheet records come before any
    // BOF: the read stops there, before its FILEPASS, as neither xlrd nor POI read it.
    if (name == "poi__clusterfuzz-testcase-minimized-POIHSSFFuzzer-4651309315719168.xls") {
      EXPECT_EQ(r.outcome, biff::ReadOutcome::Failed) << name << ": " << r.message;
      continue;
    }
    EXPECT_TRUE(r.encryption.encrypted()) << name;
    auto known = corpusPasswords().find(name);
    if (known == corpusPasswords().end()) {
      EXPECT_EQ(lockedCorpusFiles().count(name), 1u) << name << ": " << r.message;
      EXPECT_EQ(r.outcome, biff::ReadOutcome::NeedsPassword) << name << ": " << r.message;
      continue;
    }
    const bool byDefault = known->second.empty();
    EXPECT_EQ(r.encryption.opensWithDefaultPassword, byDefault) << name;
    if (!byDefault) {
      EXPECT_EQ(r.outcome, biff::ReadOutcome::NeedsPassword) << name << ": " << r.message;
      EXPECT_EQ(ctl->workbook().worksheets.size(), 0u) << name;
      auto wrong = ctl->read(fromUtf8(path.string()), known->second + u"x");
      EXPECT_EQ(wrong.outcome, biff::ReadOutcome::WrongPassword) << name << ": " << wrong.message;
      EXPECT_EQ(ctl->workbook().worksheets.size(), 0u) << name;
      r = ctl->read(fromUtf8(path.string()), known->second);
    }
    EXPECT_EQ(r.outcome, biff::ReadOutcome::Read) << name << ": " << r.message;
    EXPECT_GT(ctl->workbook().worksheets.size(), 0u) << name;
    ++opened;
  }
  EXPECT_EQ(opened, corpusPasswords().size());
}

}  // namespace
}  // namespace kelda::test
