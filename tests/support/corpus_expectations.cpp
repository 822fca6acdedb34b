/*
 * Holds the expected outcomes for corpus files as three tables: refused, opened with a password,
 * and locked. The keys are bare file names, matched exactly, including case and extension. Each
 * table is a local static that is built on the first call and then shared, so the returned
 * references stay valid for later calls.
 */
#include "tests/support/corpus_expectations.h"

namespace kelda::test {

// The value is the expected reason text, so a change in the wording of that message has to be made
// here too.
const std::map<std::string, std::string>& refusedCorpusFiles() {
  static const std::map<std::string, std::string> files = {
      {"edr__Test_git_issue_368_header.xls", "BOF of unknown version 0x0000"},
      {"poi__64130.xls", "BOF of unknown version 0x0580"},
  };
  return files;
}

// The notes beside the entries tell which encryption scheme each file covers; keep them when
// adding files, as the map itself holds only the password.
const std::map<std::string, std::u16string>& corpusPasswords() {
  static const std::map<std::string, std::u16string> files = {
      {"edr__protectedsheet-xxx.xls", u""},  // RC4; "xxx" protects its structure only
      {"edr__TestExcel_2040.xls", u""},
      {"parseexcel__pers-protected.xls", u""},
      {"poi__50833.xls", u""},
      {"poi__60284.xls", u""},                                                // BIFF5 XOR
      {"edr__Test_git_issue_242_std_rc4_pwd_password.xls", u"password"},      // CryptoAPI 128-bit
      {"edr__Test_git_issue_242_xor_pwd_password.xls", u"password"},          // BIFF5 XOR
      {"edr__Test_git_issue_477_crypto_keylength40.xls", u"password"},        // CryptoAPI 40-bit
      {"parseexcel__encrypted.xls", u"password"},                             // RC4
      {"parseexcel__pers-encrypted-def-pass-QwErTyUiOp.xls", u"QwErTyUiOp"},  // RC4
      {"parseexcel__pers-encrypted-RC4-pass-11.xls", u"11"},                  // CryptoAPI 40-bit
      {"poi__35897-type4.xls", u"freedom"},                                   // CryptoAPI 128-bit
      {"poi__password.xls", u"password"},                                     // RC4
      {"poi__xor-encryption-abc.xls", u"abc"},                                // BIFF8 XOR
      {"tika__testEXCEL_protected_passtika.xls", u"tika"},                    // RC4
  };
  return files;
}

// The reason is a note for the reader of the table, unlike a password, which a test can use to
// open the file.
const std::map<std::string, std::string>& lockedCorpusFiles() {
  static const std::map<std::string, std::string> files = {
      {"poi__51832.xls", "RC4; its password is unknown and is not the default one"},
  };
  return files;
}

}  // namespace kelda::test
