// Every code page a CODEPAGE record can name reads 8-bit text as the published mappings say:
// a BIFF5 file per page holds the bytes 0x80-0xFF (or, for the pages of two-byte characters, a
// sample text) in a LABEL cell, and the cell must read as Python's codecs (or, for the Mac
// pages Python lacks, Perl's Encode) decode those bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/codepage/codepage.h"
#include "tests/support/dispatch.h"
#include "tests/support/paths.h"
#include "tests/support/record_builder.h"

namespace kelda::test {
namespace {

struct Page {
  uint32_t page;
  const char* oracle;  // "python:CODEC" or "perl:ENCODING"
  bool doubleByte;
};

// Every page beyond the Windows ones the reader supports, with the codec that decodes it.
const Page kPages[] = {
    {437, "python:cp437", false},
    {720, "python:cp720", false},
    {737, "python:cp737", false},
    {775, "python:cp775", false},
    {850, "python:cp850", false},
    {852, "python:cp852", false},
    {855, "python:cp855", false},
    {857, "python:cp857", false},
    {860, "python:cp860", false},
    {861, "python:cp861", false},
    {862, "python:cp862", false},
    {863, "python:cp863", false},
    {865, "python:cp865", false},
    {866, "python:cp866", false},
    {869, "python:cp869", false},
    {932, "python:cp932", true},
    {936, "python:gbk", true},
    {949, "python:cp949", true},
    {950, "python:cp950", true},
    {1250, "python:cp1250", false},
    {1251, "python:cp1251", false},
    {1252, "python:cp1252", false},
    {1253, "python:cp1253", false},
    {1254, "python:cp1254", false},
    {1256, "python:cp1256", false},
    {1257, "python:cp1257", false},
    {10000, "python:mac_roman", false},
    {10001, "python:shift_jis", true},
    {10002, "python:big5", true},
    {10003, "python:euc_kr", true},
    {10004, "perl:MacArabic", false},
    {10005, "perl:MacHebrew", false},
    {10006, "python:mac_greek", false},
    {10007, "python:mac_cyrillic", false},
    {10008, "python:gb2312", true},
    {10010, "perl:MacRomanian", false},
    {10017, "python:mac_cyrillic", false},
    {10021, "perl:MacThai", false},
    {10029, "python:mac_latin2", false},
    {10079, "python:mac_iceland", false},
    {10081, "python:mac_turkish", false},
    {10082, "perl:MacCroatian", false},
};

// Runs the oracles once: per page, the UTF-8 text of its fixture's bytes (and, for two-byte
// pages, the bytes themselves, as hex, since the oracle encodes the sample).
std::map<uint32_t, std::pair<std::string, std::string>> oracleTexts() {
  const std::filesystem::path dir = scratchDir("code_page_oracle");
  const std::filesystem::path script = dir / "oracle.py";
  std::ofstream(script) << R"(import subprocess, sys
sample = "\u65e5\u672c\u8a9e\u4e2d\u6587\ud55c\uad6d"
for line in sys.stdin:
    page, oracle, double = line.split()
    kind, name = oracle.split(":")
    if double == "1":
        data = "".join(c for c in sample if c.encode(name, "ignore")).encode(name)
    else:
        data = bytes(range(0x80, 0x100))
    if kind == "python":
        text = data.decode(name, "replace")
    else:
        out = subprocess.run(["perl", "-MEncode", "-e",
            "binmode STDOUT, ':utf8'; local $/; my $b = <STDIN>; my $s = '';"
            "for my $c (split //, $b) { my $d = eval { Encode::decode($ARGV[0], $c, Encode::FB_CROAK) };"
            " $s .= (defined $d && length($d) == 1) ? $d : \"\\x{FFFD}\"; } print $s;", name],
            input=data, capture_output=True, check=True)
        text = out.stdout.decode("utf-8")
    print(page, data.hex(), text.encode("utf-8").hex())
)";
  std::ofstream list(dir / "pages.txt");
  for (const Page& p : kPages) list << p.page << ' ' << p.oracle << ' ' << p.doubleByte << '\n';
  list.close();
  const std::string command = "/usr/bin/python3 '" + script.string() + "' < '" +
                              (dir / "pages.txt").string() + "' > '" + (dir / "out.txt").string() +
                              "' 2>&1";
  std::map<uint32_t, std::pair<std::string, std::string>> out;
  if (std::system(command.c_str()) != 0) return out;
  std::istringstream lines(readFile(dir / "out.txt"));
  auto unhex = [](const std::string& hex) {
    std::string s;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      s.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return s;
  };
  uint32_t page;
  std::string bytes, text;
  while (lines >> page >> bytes >> text) out[page] = {unhex(bytes), unhex(text)};
  return out;
}

// A BIFF5 workbook whose CODEPAGE record names the page and whose one cell holds the bytes.
RecordBuilder biff5(uint32_t page, const std::string& bytes) {
  RecordBuilder b;
  b.bof5(0x0005, 3500, 1995);
  b.begin(0x0042).u16(uint16_t(page)).end();
  b.begin(0x0085).u32(0).u8(0).u8(0).u8(1).bytes("S").end().eof();
  b.bof5(0x0010, 3500, 1995);
  b.begin(0x0204).u16(0).u16(0).u16(15).u16(uint16_t(bytes.size())).bytes(bytes).end().eof();
  return b;
}

TEST(CodePageRecords, EveryPageReadsAsThePublishedMappingSays) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  const auto expected = oracleTexts();
  ASSERT_EQ(expected.size(), std::size(kPages)) << "the oracle failed";
  for (const Page& p : kPages) {
    SCOPED_TRACE(p.page);
    EXPECT_TRUE(codepage::isSupported(p.page));
    const auto& [bytes, text] = expected.at(p.page);
    Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
    const biff::ReadResult r =
        biff::CXLSRead(ctl->workbook()).readBytes(biff5(p.page, bytes).str());
    ASSERT_TRUE(r) << r.message;
    CellFields f;
    ASSERT_TRUE(ctl->workbook().worksheets.at(0)->cells().store().get(0, 0, f));
    EXPECT_EQ(toUtf8(ctl->workbook().worksheets.sharedStrings().Get(f.value.get().ulVal)), text);
  }
}

// The code page of a read's options holds for that read only, and only where the file names
// none; the process-wide page stays the default.
TEST(CodePageRecords, EachReadMayNameItsOwnPage) {
  const auto dir = scratchDir("code_page_per_read");
  RecordBuilder plain;
  plain.bof5(0x0005, 3500, 1995);
  plain.begin(0x0085).u32(0).u8(0).u8(0).u8(1).bytes("S").end().eof();
  plain.bof5(0x0010, 3500, 1995);
  plain.begin(0x0204).u16(0).u16(0).u16(15).u16(1).bytes("\xE4").end().eof();
  std::ofstream(dir / "plain.xls", std::ios::binary) << plain.str();
  std::ofstream(dir / "named.xls", std::ios::binary) << biff5(1253, "\xE4").str();
  const uint32_t processPage = codepage::defaultCodePage();
  struct Case {
    const char* file;
    uint32_t page;
    std::string text;
  };
  const Case cases[] = {
      {"plain.xls", 1251, "\xD0\xB4"},  // Cyrillic de
      {"plain.xls", 1250, "\xC3\xA4"},  // a with diaeresis
      {"plain.xls", 0, toUtf8(codepage::decode("\xE4", processPage))},
      {"plain.xls", 77, toUtf8(codepage::decode("\xE4", processPage))},  // unsupported
      {"named.xls", 1251, "\xCE\xB4"},  // the file's CODEPAGE (Greek) wins
  };
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.page));
    ASSERT_TRUE(ctl->read((dir / c.file).u16string(), biff::ReadOptions{c.page}));
    CellFields f;
    ASSERT_TRUE(ctl->workbook().worksheets.at(0)->cells().store().get(0, 0, f));
    EXPECT_EQ(toUtf8(ctl->workbook().worksheets.sharedStrings().Get(f.value.get().ulVal)), c.text);
  }
  EXPECT_EQ(codepage::defaultCodePage(), processPage);
}

// A host names the page of one read as Read's optional third argument; the process-wide page
// stays the default of the reads that name none.
TEST(CodePageRecords, TheControlsReadTakesThePageOfOneRead) {
  const auto dir = scratchDir("code_page_automation");
  RecordBuilder plain;
  plain.bof5(0x0005, 3500, 1995);
  plain.begin(0x0085).u32(0).u8(0).u8(0).u8(1).bytes("S").end().eof();
  plain.bof5(0x0010, 3500, 1995);
  plain.begin(0x0204).u16(0).u16(0).u16(15).u16(1).bytes("\xE4").end().eof();
  const std::u16string path = (dir / "plain.xls").u16string();
  std::ofstream(dir / "plain.xls", std::ios::binary) << plain.str();
  const uint32_t processPage = codepage::defaultCodePage();
  const std::string processText = toUtf8(codepage::decode("\xE4", processPage));
  struct Case {
    const char* what;
    Variant page;
    std::string text;
  };
  const Case cases[] = {
      {"1251", I(1251), "\xD0\xB4"},             // Cyrillic de
      {"1250 as text", S(u"1250"), "\xC3\xA4"},  // a with diaeresis
      {"omitted", Variant::missing(), processText},
      {"0", I(0), processText},
      {"1253", I(1253), "\xCE\xB4"},  // Greek delta
  };
  Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Call r = invoke(ctl.get(), u"Read", {S(path), Variant::missing(), c.page});
    ASSERT_TRUE(r.ok()) << toUtf8(r.description);
    ASSERT_TRUE(r.asBool());
    CellFields f;
    ASSERT_TRUE(ctl->workbook().worksheets.at(0)->cells().store().get(0, 0, f));
    EXPECT_EQ(toUtf8(ctl->workbook().worksheets.sharedStrings().Get(f.value.get().ulVal)), c.text);
    EXPECT_EQ(codepage::defaultCodePage(), processPage);
  }
  // A page the reader does not know is the host's mistake: said, and nothing read.
  Call bad = invoke(ctl.get(), u"Read", {S(path), Variant::missing(), I(77)});
  EXPECT_EQ(bad.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(bad.scode, E_INVALIDARG);
  EXPECT_NE(toUtf8(bad.description).find("code page 77"), std::string::npos);
}

}  // namespace
}  // namespace kelda::test
