// Encrypted corpus workbooks through the C interface: each opens from its path and from its
// bytes with its password (or without one when Excel's default password was used), refuses
// a missing or wrong one with its own status, and reads the same cells either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelda/kelda.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/corpus_expectations.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

// Every sheet's cells as "sheet row col kind value" lines, numbers and texts by value.
std::vector<std::string> cellsOf(kelda_book* book) {
  std::vector<std::string> out;
  for (size_t s = 0; s < kelda_sheet_count(book); ++s) {
    kelda_rows* rows = nullptr;
    if (kelda_rows_open(book, s, &rows) != KELDA_OK) continue;  // a chart sheet
    uint32_t row;
    const kelda_cell* cells;
    size_t n;
    while (kelda_rows_next(rows, &row, &cells, &n))
      for (size_t i = 0; i < n; ++i)
        out.push_back(std::to_string(s) + " " + std::to_string(row) + " " +
                      std::to_string(cells[i].col) + " " + std::to_string(cells[i].kind) + " " +
                      std::to_string(cells[i].number) + " " +
                      std::string(cells[i].text, cells[i].text_size));
    kelda_rows_close(rows);
  }
  return out;
}

TEST(CInterfaceEncrypted, CorpusFilesOpenWithTheirPasswords) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  size_t opened = 0;
  for (const auto& [name, password16] : corpusPasswords()) {
    const std::filesystem::path path = corpusDir() / name;
    const std::string file = path.string(), password = toUtf8(password16);
    const std::string bytes = readFile(path);
    ASSERT_FALSE(bytes.empty()) << name;
    const char* given = password.empty() ? nullptr : password.c_str();
    kelda_book* book = nullptr;
    if (given) {
      // No password, or a wrong one: nothing opens, each with its own status.
      EXPECT_EQ(kelda_open_file(file.c_str(), nullptr, &book), KELDA_ERROR_ENCRYPTED) << name;
      EXPECT_EQ(kelda_open_file(file.c_str(), "", &book), KELDA_ERROR_ENCRYPTED) << name;
      const std::string wrong = password + "x";
      EXPECT_EQ(kelda_open_file(file.c_str(), wrong.c_str(), &book), KELDA_ERROR_PASSWORD) << name;
      EXPECT_EQ(kelda_open_memory(bytes.data(), bytes.size(), wrong.c_str(), &book),
                KELDA_ERROR_PASSWORD)
          << name;
      EXPECT_EQ(book, nullptr) << name;
      EXPECT_NE(std::string(kelda_last_error()).find("password"), std::string::npos) << name;
    }
    ASSERT_EQ(kelda_open_file(file.c_str(), given, &book), KELDA_OK)
        << name << ": " << kelda_last_error();
    const std::vector<std::string> fromPath = cellsOf(book);
    kelda_close(book);
    ASSERT_EQ(kelda_open_memory(bytes.data(), bytes.size(), given, &book), KELDA_OK)
        << name << ": " << kelda_last_error();
    EXPECT_EQ(cellsOf(book), fromPath) << name;
    kelda_close(book);
    EXPECT_FALSE(fromPath.empty()) << name;
    ++opened;
  }
  EXPECT_EQ(opened, corpusPasswords().size());
}

// A cell checked by hand against LibreOffice: what decryption gives is the file's text.
TEST(CInterfaceEncrypted, DecryptedCellsHoldTheFilesTexts) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  const std::string file = (corpusDir() / "edr__Test_git_issue_242_xor_pwd_password.xls").string();
  kelda_book* book = nullptr;
  ASSERT_EQ(kelda_open_file(file.c_str(), "password", &book), KELDA_OK) << kelda_last_error();
  char text[64];
  ASSERT_EQ(kelda_cell_text(book, 0, 0, 0, text, sizeof text, nullptr), KELDA_OK);
  EXPECT_STREQ(text, "Password: password");
  kelda_close(book);
}

TEST(CInterfaceEncrypted, LockedFilesStayClosed) {
  if (corpusDir().empty()) GTEST_SKIP() << "no corpus";
  for (const auto& [name, why] : lockedCorpusFiles()) {
    const std::string file = (corpusDir() / name).string();
    kelda_book* book = nullptr;
    EXPECT_EQ(kelda_open_file(file.c_str(), nullptr, &book), KELDA_ERROR_ENCRYPTED) << name;
    EXPECT_EQ(kelda_open_file(file.c_str(), "q7#not-their-password", &book), KELDA_ERROR_PASSWORD)
        << name;
    EXPECT_EQ(book, nullptr) << name;
  }
}

}  // namespace
}  // namespace kelda::test
