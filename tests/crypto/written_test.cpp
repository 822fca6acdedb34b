// Workbooks we write with a password: RC4 CryptoAPI with 128-bit keys, which our reader,
// Apache POI and LibreOffice open with that password (with the same sheets and cells as the
// same workbook written plain) and not without it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "kelda/biff/crypto/file_pass.h"
#include "kelda/biff/xls_stream.h"
#include "kelda/control/control.h"
#include "tests/roundtrip/facts.h"
#include "tests/support/dispatch.h"
#include "tests/support/paths.h"
#include "tests/support/peer_programs.h"
#include "tests/writer/showcase.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

// One workbook is saved twice, plain and under this password, and several programs then open the
// copies. written() makes the pair once and shares it between the tests for our reader, POI and
// LibreOffice; the automation test writes its own file. Contents are compared as tab-separated
// fact lines, which lines() and sheetsAndCells() reduce to sets. For our reader and POI the
// yardstick is what we read from the plain copy, while LibreOffice is compared with its own view
// of that copy. The tests that need an outside program skip themselves when it is absent.
constexpr std::u16string_view kPassword = u"Kelda \u00e9t\u00e9 2026";

// Keeps the lines whose first field is one of the kinds. The tab is part of the prefix, so "cell"
// does not match a longer word that begins with it. The set drops order and duplicates, which lets
// programs that list cells differently compare equal.
std::set<std::string> lines(const std::string& text, std::initializer_list<const char*> kinds) {
  std::set<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    for (const char* k : kinds)
      if (line.rfind(std::string(k) + "\t", 0) == 0) out.insert(line);
  return out;
}

struct Written {
  fs::path plain, encrypted;
  std::vector<std::string> facts;  // of the plain file as we read it
};

// The showcase workbook written plain and with the password.
const Written& written() {
  // The static local is filled on the first call only, so the files are written once per process,
  // whichever test runs first or alone.
  static const Written w = [] {
    Written out;
    const fs::path dir = scratchDir("crypto_written");
    out.plain = dir / "plain.xls";
    out.encrypted = dir / "encrypted.xls";
    Showcase s = makeShowcase();
    // EXPECT is used because ASSERT returns without a value, which does not compile in a lambda
    // that returns Written.
    EXPECT_TRUE(s.ctl->write(fromUtf8(out.plain.string())));
    EXPECT_TRUE(s.ctl->write(fromUtf8(out.encrypted.string()), kPassword));
    // The facts come from a fresh control that reads the file back, so they describe what was
    // stored and not what the showcase held in memory.
    auto back = make<CKeldaCtrl>();
    EXPECT_TRUE(back->read(fromUtf8(out.plain.string())));
    out.facts = peerFacts(back->workbook());
    return out;
  }();
  return w;
}

// Takes from our facts the same two kinds that lines() keeps from POI's output, so both sides of
// that comparison have the same scope.
std::set<std::string> sheetsAndCells(const std::vector<std::string>& facts) {
  std::set<std::string> out;
  for (const std::string& f : facts)
    if (f.rfind("sheet\t", 0) == 0 || f.rfind("cell\t", 0) == 0) out.insert(f);
  return out;
}

TEST(WrittenWithPassword, OursOpensOnlyWithThePassword) {
  const Written& w = written();
  CXLSStream stream;
  ASSERT_EQ(stream.open(w.encrypted.string()), 6);
  // FILEPASS right after the BOF: version 4.2, 128-bit keys, as Excel writes it.
  const std::string_view bytes = stream.data();
  // The BOF fills bytes 0 to 19. Then comes record 0x002F with length 0x00C8, which is 200, both
  // little-endian. The explicit length 4 is needed because the literal contains zero bytes.
  ASSERT_EQ(bytes.substr(20, 4), std::string_view("\x2F\x00\xC8\x00", 4));
  // The body starts behind the header, at 20 + 4 = 24, and spans the 200 bytes just checked.
  const auto fp =
      biff::crypto::parseFilePass({reinterpret_cast<const uint8_t*>(bytes.data()) + 24, 200}, true);
  EXPECT_EQ(fp.kind, biff::crypto::EncryptionKind::Rc4CryptoApi);
  EXPECT_EQ(fp.keyBits, 128u);

  // One control makes all the attempts, so this also shows that a refused read does not spoil a
  // later one.
  auto ctl = make<CKeldaCtrl>();
  const std::u16string path = fromUtf8(w.encrypted.string());
  EXPECT_EQ(ctl->read(path).outcome, biff::ReadOutcome::NeedsPassword);
  EXPECT_EQ(ctl->read(path, u"kelda").outcome, biff::ReadOutcome::WrongPassword);
  // After a refused password the control must hold no sheets, not a partly read workbook.
  EXPECT_EQ(ctl->workbook().worksheets.size(), 0u);
  auto r = ctl->read(path, kPassword);
  ASSERT_EQ(r.outcome, biff::ReadOutcome::Read) << r.message;
  EXPECT_EQ(r.encryption.description, "RC4 CryptoAPI, 128-bit key");
  // All facts are compared here, not only sheets and cells: encrypting must not change anything
  // peerFacts reports.
  EXPECT_EQ(peerFacts(ctl->workbook()), w.facts);
}

TEST(WrittenWithPassword, ThroughTheAutomationInterface) {
  const fs::path file = scratchDir("crypto_automation") / "book.xls";
  const std::u16string path = fromUtf8(file.string());
  auto ctl = create(u"Kelda.KeldaCtrl.2");
  invoke(ctl.get(), u"InitContent");
  ASSERT_TRUE(invoke(ctl.get(), u"Write", {Variant::fromString(path), Variant::fromString(u"pw")})
                  .asBool());
  // LastReadOutcome tells why a Read returned false.
  const struct {
    // The cases run in order against one control and one file. "PW" against "pw" shows that case
    // counts, and the last path names a file that was never written.
    std::vector<Variant> arguments;
    bool read;
    int32_t outcome;
  } reads[] = {
      {{Variant::fromString(path)}, false, 4},                              // needs a password
      {{Variant::fromString(path), Variant::fromString(u"PW")}, false, 5},  // wrong password
      {{Variant::fromString(path), Variant::fromString(u"pw")}, true, 0},
      {{Variant::fromString(path + u".none")}, false, 1},
  };
  for (const auto& r : reads) {
    EXPECT_EQ(invoke(ctl.get(), u"Read", r.arguments).asBool(), r.read) << r.outcome;
    // LastReadOutcome speaks for the latest Read, so it has to be asked before the next one. After
    // the successful read it must be back at 0.
    EXPECT_EQ(invoke(ctl.get(), u"LastReadOutcome").asInt(), r.outcome);
  }
  // An empty Password writes the file in the clear.
  ASSERT_TRUE(
      invoke(ctl.get(), u"Write", {Variant::fromString(path), Variant::fromString(u"")}).asBool());
  // The same path was overwritten, so a Read without a password succeeds only if the encrypted
  // version is gone.
  EXPECT_TRUE(invoke(ctl.get(), u"Read", {Variant::fromString(path)}).asBool());

  // The type information shows both arguments, both optional (Read takes an optional
  // CodePage after them).
  ITypeInfo* info = nullptr;
  ASSERT_EQ(ctl->GetTypeInfo(0, 0, &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  // Counts the matching entries. Without the final check for 2, the loop would pass even if
  // neither member were in the type information.
  int seen = 0;
  for (uint32_t i = 0; i < attr->cFuncs; ++i) {
    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
    // Members are found by DISPID: 31 is Read with three parameters, 32 is Write with two.
    if (f->memid == 31 || f->memid == 32) {
      ++seen;
      const int params = f->memid == 31 ? 3 : 2;
      EXPECT_EQ(f->cParams, params) << f->memid;
      EXPECT_EQ(f->cParamsOpt, params) << f->memid;
      // Index 1 is the password, the second parameter. It must be declared as VARIANT.
      EXPECT_EQ(f->lprgelemdescParam[1].tdesc.vt, VT_VARIANT) << f->memid;
    }
    // Each FUNCDESC goes back to the ITypeInfo that supplied it, as does the TYPEATTR below, and
    // both before info itself is released.
    info->ReleaseFuncDesc(f);
  }
  info->ReleaseTypeAttr(attr);
  info->Release();
  EXPECT_EQ(seen, 2);
}

TEST(WrittenWithPassword, PoiOpensOnlyWithThePassword) {
  if (!havePoi()) GTEST_SKIP() << "POI or a JDK absent";
  const Written& w = written();
  const fs::path dir = scratchDir("crypto_written_poi");
  // Each line holds a path, a tab and a password. The stream is a temporary, so the file is
  // flushed and closed at the end of the statement, before POI reads it.
  std::ofstream(dir / "with.tsv", std::ios::binary)
      << w.encrypted.string() << '\t' << toUtf8(std::u16string(kPassword)) << '\n';
  std::ofstream(dir / "without.tsv", std::ios::binary) << w.encrypted.string() << "\t\n";
  const std::vector<std::string> out = runPoiEach(
      {"tests/roundtrip/PoiFacts.java", "tests/crypto/PoiWithPassword.java"}, "PoiWithPassword",
      {" " + (dir / "with.tsv").string(), " " + (dir / "without.tsv").string()});
  // The outputs come in the order of the argument lists: first with the password, then without.
  const std::string& with = out[0];
  EXPECT_EQ(lines(with, {"sheet", "cell"}), sheetsAndCells(w.facts));
  EXPECT_EQ(lines(with, {"error"}).size(), 0u) << with;
  const std::string& without = out[1];
  EXPECT_EQ(lines(without, {"cell"}).size(), 0u);
  // No cells alone could also mean that the program printed nothing, so an explicit error line is
  // required as well.
  EXPECT_NE(without.find("error\t"), std::string::npos) << without;
}

TEST(WrittenWithPassword, LibreOfficeOpensOnlyWithThePassword) {
  std::string out;
  if (!haveProgram("soffice") || runCommand("/usr/bin/python3 -c 'import uno' 2>&1", out) != 0)
    GTEST_SKIP() << "LibreOffice or python3-uno absent";
  const Written& w = written();
  const fs::path dir = scratchDir("crypto_written_libreoffice");
  // Runs the Python script on one file and returns its output. Each call names its own profile
  // directory, so no LibreOffice state carries over from one opening to the next.
  auto open = [&](const fs::path& file, const char* password, const char* profile) {
    if (password)
      setenv("KELDA_TEST_PASSWORD", password, 1);
    else
      unsetenv("KELDA_TEST_PASSWORD");
    // The password travels in the environment, so its space and accented letters need no shell
    // quoting. The paths are quoted, and the time limit stops a hanging office process after 300
    // seconds.
    runCommand("HOME='" + dir.string() +
                   "' timeout 300 /usr/bin/python3 " KELDA_SOURCE_DIR
                   "/tests/crypto/libreoffice_open.py '" +
                   file.string() + "' '" + (dir / profile).string() + "' 2>&1",
               out);
    // Cleared at once so that the password cannot reach a later call or another test.
    unsetenv("KELDA_TEST_PASSWORD");
    return out;
  };
  // The temporary UTF-8 string lives until the end of this statement, so the pointer stays valid
  // for the whole call.
  const std::string with = open(w.encrypted, toUtf8(std::u16string(kPassword)).c_str(), "with");
  const std::string plain = open(w.plain, nullptr, "plain");
  // The same sheets and cell values as LibreOffice shows for the file written plain.
  EXPECT_GT(lines(plain, {"cell"}).size(), 10u) << plain;
  // The minimum of more than 10 cells checked above keeps this from passing on two empty sets.
  EXPECT_EQ(lines(with, {"sheet", "cell"}), lines(plain, {"sheet", "cell"})) << with;
  const std::string without = open(w.encrypted, nullptr, "without");
  EXPECT_EQ(lines(without, {"cell"}).size(), 0u) << without;
  EXPECT_NE(without.find("error\t"), std::string::npos) << without;
}

}  // namespace
}  // namespace kelda::test
