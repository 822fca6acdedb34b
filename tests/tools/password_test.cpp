// The password of encrypted inputs reaches the commands through a file or the environment,
// never the command line; info tells the kind of encryption and whether the default password
// opens the file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "kelda/control/control.h"
#include "tests/support/corpus_expectations.h"
#include "tests/support/paths.h"
#include "tests/tools/run_tool.h"

namespace kelda::test {
namespace {

// A one-sheet workbook written with the password (none: in the clear).
std::string writeBook(const std::filesystem::path& dir, std::u16string_view password) {
  auto ctl = make<CKeldaCtrl>();
  ctl->InitContent();
  // Row and column stay at their defaults, which puts the number in the first cell: `cat` then
  // prints just "42" and a line end.
  CellFields f;
  f.type = xlCellTypeFloat;
  f.value = automation::Variant::fromDouble(42);
  f.formatIndex = 15;
  ctl->workbook().worksheets.appendNew(u"Locked").cells().add(f);
  // The name depends on whether there is a password, so an open and a locked book can share one
  // folder. Two locked books in the same folder would overwrite each other.
  const std::string path = (dir / (password.empty() ? "open.xls" : "locked.xls")).string();
  EXPECT_TRUE(ctl->write(fromUtf8(path), password));
  // The path comes back already quoted for the shell, so callers join it straight into a command
  // and must not quote it again.
  return shellQuoted(path);
}

// Writes the text byte for byte, since the line ends and the encoding are part of what is tested,
// and returns the quoted path. The default mode lets only the owner read the file, which keeps the
// warning about other readers out of the ordinary cases.
std::string passwordFile(const std::filesystem::path& dir, const std::string& name,
                         const std::string& text, mode_t mode = 0600) {
  const std::string path = (dir / name).string();
  std::ofstream(path, std::ios::binary) << text;
  // The mode a stream creates a file with depends on the umask; setting it afterwards gives
  // exactly the bits asked for.
  chmod(path.c_str(), mode);
  return shellQuoted(path);
}

TEST(Passwords, FromAFileOrTheEnvironment) {
  auto dir = scratchDir("tool_passwords");
  const std::string locked = writeBook(dir, u"p\u00e4ss word");
  // The bytes C3 A4 are U+00E4 in UTF-8, so the first line equals the book's password once CR LF
  // is dropped. The second line must not count.
  const std::string good = passwordFile(dir, "good", "p\xc3\xa4ss word\r\nsecond line\n");
  // Differs from the right password in its second letter only, so the two share the tail "ss
  // word", and one search of the error text covers both.
  const std::string bad = passwordFile(dir, "bad", "pass word\n");
  // An empty file counts as no password: the case below expects "needs a password", not "does not
  // open".
  const std::string empty = passwordFile(dir, "empty", "");
  struct Case {
    std::string command;
    int exitCode;
    std::string out, errPart;
  } cases[] = {
      {"cat " + locked, 2, "",
       "the workbook is encrypted (RC4 CryptoAPI, 128-bit key) and needs a password (give it "
       "with --password-file FILE or KELDA_PASSWORD)"},
      {"cat --password-file " + good + " " + locked, 0, "42\r\n", ""},
      {"cat --password-file " + bad + " " + locked, 2, "",
       "the password does not open the encrypted workbook (RC4 CryptoAPI, 128-bit key)"},
      {"cat --password-file " + empty + " " + locked, 2, "", "needs a password"},
      {"cat --password-file " + shellQuoted((dir / "none").string()) + " " + locked, 1, "",
       "the password file cannot be read"},
      {"KELDA_PASSWORD='p\xc3\xa4ss word' $KELDA cat " + locked, 0, "42\r\n", ""},
      {"KELDA_PASSWORD=nope $KELDA cat " + locked, 2, "", "the password does not open"},
      // The file wins over the environment.
      {"KELDA_PASSWORD=nope $KELDA cat --password-file " + good + " " + locked, 0, "42\r\n", ""},
      {"KELDA_PASSWORD='p\xc3\xa4ss word' $KELDA xml " + locked + " | grep -c Locked", 0, "1\n",
       ""},
  };
  for (const Case& c : cases) {
    // KELDA is set in a statement of its own, ended by a semicolon, because the shell expands
    // $KELDA before an assignment in front of the same command takes effect. Commands without
    // $KELDA are plain arguments for the tool.
    ToolRun run = c.command.find("$KELDA") != std::string::npos
                      ? runShell("KELDA=" + shellQuoted(KELDA_TOOL) + "; " + c.command)
                      : runTool(c.command);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.command << "\n" << run.err;
    if (c.exitCode == 0) {
      EXPECT_EQ(run.out, c.out) << c.command;
    }
    // An empty errPart is found at position 0, so this check passes for the cases that expect no
    // message.
    EXPECT_NE(run.err.find(c.errPart), std::string::npos) << c.command << "\n" << run.err;
    // What the commands print never holds the password.
    EXPECT_EQ(run.err.find("ss word"), std::string::npos) << c.command;
  }
  // A password file other users may read draws a warning, and is still used.
  const std::string open = passwordFile(dir, "open", "p\xc3\xa4ss word\n", 0644);
  // Mode 0644 adds the read bits of group and others, which is what draws the warning; the exit
  // code stays 0.
  ToolRun warned = runTool("cat --password-file " + open + " " + locked);
  EXPECT_EQ(warned.exitCode, 0);
  EXPECT_NE(warned.err.find("other users may read this password file"), std::string::npos);
}

TEST(Passwords, InfoTellsTheEncryption) {
  auto dir = scratchDir("tool_passwords_info");
  const std::string locked = writeBook(dir, u"secret");
  const std::string good = passwordFile(dir, "good", "secret\n");
  struct Case {
    std::string arguments;
    std::string part;
  } cases[] = {
      {"info " + locked,
       "encrypted:      yes, RC4 CryptoAPI, 128-bit key; the default password does not open it "
       "(not read further)\n"},
      {"info --password-file " + good + " " + locked,
       "encrypted:      yes, RC4 CryptoAPI, 128-bit key; the default password does not open "
       "it\n  diagnostics:"},
      {"info --json " + locked,
       "\"encrypted\": true, \"encryption\": {\"kind\": \"RC4 CryptoAPI, 128-bit key\", "
       "\"keyBits\": 128, \"defaultPassword\": false, \"opened\": false}, \"diagnosticCount\""},
      {"info --json " + writeBook(dir, u""), "\"encrypted\": false, \"diagnosticCount\""},
  };
  for (const Case& c : cases) {
    ToolRun run = runTool(c.arguments);
    // Unlike `cat`, which exits with 2, `info` succeeds on a locked book without its password and
    // reports what it can.
    EXPECT_EQ(run.exitCode, 0) << c.arguments << run.err;
    EXPECT_NE(run.out.find(c.part), std::string::npos) << c.arguments << "\n" << run.out;
  }
  // Only the last check needs the corpus, so the test returns here as passed instead of being
  // skipped.
  if (corpusDir().empty()) return;
  // No password is given, yet the diagnostics line follows: the default password was enough to
  // read on.
  ToolRun velvet = runTool("info " + shellQuoted((corpusDir() / "poi__60284.xls").string()));
  EXPECT_NE(velvet.out.find("encrypted:      yes, XOR obfuscation, 16-bit key; the default "
                            "password opens it\n  diagnostics:"),
            std::string::npos)
      << velvet.out;
}

}  // namespace
}  // namespace kelda::test
