// Encrypted corpus files decrypted as independent readers decrypt them: the same sheets and
// cells as Apache POI reads with the file's password, the same workbook stream as
// msoffcrypto-tool decrypts (its FILEPASS record blanked), and for BIFF5 XOR files, which
// neither reads, cells checked by hand against LibreOffice's view of them.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "kelda/biff/crypto/encrypted_records.h"
#include "kelda/biff/crypto/workbook_decryption.h"
#include "kelda/biff/xls_stream.h"
#include "kelda/control/control.h"
#include "tests/roundtrip/facts.h"
#include "tests/support/corpus_expectations.h"
#include "tests/support/paths.h"
#include "tests/support/peer_programs.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

// The "sheet" and "cell" facts (tests/roundtrip/facts.h) of what we read.
std::set<std::string> sheetsAndCells(const std::vector<std::string>& facts) {
  // A set drops order and repeats, so callers can ask only whether a given line is present.
  std::set<std::string> out;
  for (const std::string& f : facts)
    if (f.rfind("sheet\t", 0) == 0 || f.rfind("cell\t", 0) == 0) out.insert(f);
  return out;
}

// Reads the file through the control, as an application would, and returns its facts as strings,
// so nothing refers to the workbook once the control is gone. A failed read is recorded but
// doesn't stop the caller, which then compares whatever facts there are.
std::set<std::string> ourFacts(const fs::path& file, std::u16string_view password) {
  auto ctl = make<CKeldaCtrl>();
  auto r = ctl->read(fromUtf8(file.string()), password);
  EXPECT_EQ(r.outcome, biff::ReadOutcome::Read) << file.filename() << ": " << r.message;
  return sheetsAndCells(peerFacts(ctl->workbook()));
}

std::string utf8(std::u16string_view s) {
  return toUtf8(std::u16string(s));
}

TEST(CorpusDecryption, SheetsAndCellsAsPoiReadsThem) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  if (!havePoi()) GTEST_SKIP() << "POI or a JDK absent";
  const fs::path dir = scratchDir("crypto_poi");
  // POI reads no BIFF5 workbooks.
  std::map<std::string, std::u16string> files;
  {
    // The enclosing block closes this stream, and so flushes it, before the POI program reads the
    // list.
    std::ofstream list(dir / "files.tsv", std::ios::binary);
    for (const auto& [name, password] : corpusPasswords()) {
      CXLSStream s;
      // A file for which open gives anything but 6 goes into neither the map nor the list, which
      // keeps the two in step for the count check below.
      if (s.open((corpusDir() / name).string()) != 6) continue;
      files[name] = password;
      list << (corpusDir() / name).string() << '\t' << utf8(password) << '\n';
    }
  }
  const std::string out =
      runPoi({"tests/roundtrip/PoiFacts.java", "tests/crypto/PoiWithPassword.java"},
             "PoiWithPassword", " " + (dir / "files.tsv").string());
  std::map<std::string, std::set<std::string>> poiFacts;
  // Points at the set of the file being reported. Output before the first file line is ignored
  // while it is null, and later insertions don't invalidate it, because std::map nodes stay put.
  std::set<std::string>* current = nullptr;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("file\t", 0) == 0) {
      // 5 is the length of the file prefix with its tab. The key is the bare file name, so the
      // names in corpusPasswords must be bare too for the lookup below to find them.
      current = &poiFacts[fs::path(line.substr(5)).filename().string()];
    } else if (current && (line.rfind("sheet\t", 0) == 0 || line.rfind("cell\t", 0) == 0 ||
                           line.rfind("error\t", 0) == 0)) {
      current->insert(line);
    }
  }
  EXPECT_EQ(poiFacts.size(), files.size());
  for (const auto& [name, password] : files) {
    // A file POI never reported gets an empty set here and then fails the size check.
    const std::set<std::string>& theirs = poiFacts[name];
    // One line alone isn't enough: it could be a single sheet name or an error.
    EXPECT_GT(theirs.size(), 1u) << name;
    // POI prints no formula cells; ours carry their cached results too.
    const std::set<std::string> ours = ourFacts(corpusDir() / name, password);
    // The comparison runs one way, from POI's lines to ours. An error line from POI fails here as
    // well, because ours holds only sheet and cell lines.
    for (const std::string& line : theirs) EXPECT_EQ(ours.count(line), 1u) << name << ": " << line;
  }
}

TEST(CorpusDecryption, StreamsAsMsoffcryptoDecryptsThem) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  std::string out;
  if (runCommand("/usr/bin/python3 -c 'import msoffcrypto, olefile' 2>&1", out) != 0)
    GTEST_SKIP() << "python3-msoffcrypto-tool or python3-olefile absent";
  const fs::path dir = scratchDir("crypto_msoffcrypto");
  size_t compared = 0;
  for (const auto& [name, given] : corpusPasswords()) {
    // VelvetSweatshop is the password Excel itself tries when none is given. It is spelled out
    // here because both decryptions receive their password explicitly.
    const std::u16string password = given.empty() ? std::u16string(u"VelvetSweatshop") : given;
    const fs::path plain = dir / (name + ".stream");
    // The child process inherits the password through its environment, so it needs no shell
    // quoting. The last argument makes each round replace the value of the previous one.
    setenv("KELDA_TEST_PASSWORD", utf8(password).c_str(), 1);
    const int status =
        runCommand("/usr/bin/python3 " KELDA_SOURCE_DIR "/tests/crypto/msoffcrypto_stream.py '" +
                       (corpusDir() / name).string() + "' '" + plain.string() + "' 2>&1",
                   out);
    if (status == 3) continue;  // XOR obfuscation: not in this version
    ASSERT_EQ(status, 0) << name << ": " << out;
    CXLSStream s;
    ASSERT_NE(s.open((corpusDir() / name).string()), 0) << name;
    const biff::crypto::Password pw(password);
    biff::crypto::Decryption d = biff::crypto::decryptWorkbook(s.data(), s.version(), &pw);
    ASSERT_EQ(d.outcome, biff::crypto::Unlock::Decrypted) << name;
    std::string theirs = readFile(plain);
    // Must hold before the blanking below, which applies offsets found in our stream to both
    // strings.
    ASSERT_EQ(d.plain.size(), theirs.size()) << name;
    // msoffcrypto-tool blanks the FILEPASS record, header number included.
    const auto filePass = biff::crypto::findFilePass(
        {reinterpret_cast<const uint8_t*>(d.plain.data()), d.plain.size()});
    // The record is looked up in our decrypted output, so decryption has to leave the FILEPASS
    // record recognisable there.
    ASSERT_TRUE(filePass) << name;
    const size_t at = filePass->offset, end = filePass->end;
    std::string ours = d.plain;
    // Zeroing the same range in both streams leaves everything outside the record to be compared
    // byte for byte.
    std::fill(ours.begin() + long(at), ours.begin() + long(end), '\0');
    std::fill(theirs.begin() + long(at), theirs.begin() + long(end), '\0');
    // A plain truth check names the file on a mismatch without printing two whole streams.
    EXPECT_TRUE(ours == theirs) << name;
    ++compared;
  }
  unsetenv("KELDA_TEST_PASSWORD");
  // Files skipped as XOR don't count. Without this floor the test would pass even if every file
  // had been skipped.
  EXPECT_GE(compared, 10u);
}

// Writes the double as the 16 hex digits of its bit pattern, so the match is exact and free of
// decimal rounding. 330, for example, becomes 4074a00000000000.
std::string numberFact(int sheet, int row, int col, double v) {
  // Sixteen digits and the terminating zero.
  char bits[17];
  std::snprintf(bits, sizeof bits, "%016llx",
                static_cast<unsigned long long>(std::bit_cast<uint64_t>(v)));
  return "cell\t" + std::to_string(sheet) + "\t" + std::to_string(row) + "\t" +
         std::to_string(col) + "\tn:" + bits;
}

// Must produce the same layout as peerFacts, because facts are looked up as whole lines.
std::string textFact(int sheet, int row, int col, const std::string& text) {
  return "cell\t" + std::to_string(sheet) + "\t" + std::to_string(row) + "\t" +
         std::to_string(col) + "\ts:" + text;
}

// Checked by hand against LibreOffice 7.4's CSV export of each sheet.
TEST(CorpusDecryption, Biff5XorFilesHoldTheirHandCheckedCells) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  struct Case {
    const char* file;
    std::u16string_view password;
    std::vector<std::string> facts;
  } cases[] = {
      {"edr__Test_git_issue_242_xor_pwd_password.xls",
       u"password",
       {"sheet\t0\tSheet1", textFact(0, 0, 0, "Password: password")}},
      {"poi__60284.xls",
       u"",
       {"sheet\t0\tPipad", "sheet\t1\tTpad", "sheet\t2\tStandard Value Pipads",
        "sheet\t3\tStandard Value T Pads", "sheet\t4\tNotes",
        textFact(0, 2, 1, "PI PAD Attenuator (ver 3.2)"), textFact(0, 8, 0, "Attenuation(dB)"),
        numberFact(0, 8, 4, 330), textFact(0, 10, 0, "Input Power(dBm)"),
        textFact(0, 10, 7, " Power Thru"),
        textFact(2, 1, 1, "PI PADS USING STANDARD VALUE RESISTORS "), textFact(2, 3, 3, "R1"),
        textFact(4, 4, 0, "Notes:")}},
  };
  for (const auto& c : cases) {
    const std::set<std::string> ours = ourFacts(corpusDir() / c.file, c.password);
    // Only the listed facts have to be present; further cells in the file don't fail the test.
    for (const std::string& f : c.facts) EXPECT_EQ(ours.count(f), 1u) << c.file << ": " << f;
    // And nothing is read without the password.
    if (!c.password.empty()) {
      // A new control, so nothing from the successful read above can carry over into the attempt
      // without a password.
      auto ctl = make<CKeldaCtrl>();
      EXPECT_EQ(ctl->read(fromUtf8((corpusDir() / c.file).string())).outcome,
                biff::ReadOutcome::NeedsPassword);
    }
  }
}

}  // namespace
}  // namespace kelda::test
