// Real readers read the comments we write: POI (HSSFComment) and xlrd (cell_note_map) list
// every comment of the comment workbook with its cell, author, shown flag and text, Gnumeric
// each with its cell, author and text, and LibreOffice keeps every text when it converts the
// file to .xlsx. A reader that is not installed is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "kelda/platform/automation/bstr.h"
#include "tests/support/paths.h"
#include "tests/support/peer_programs.h"
#include "tests/writer/comment_book.h"
#include "tests/writer/written.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

std::string escaped(std::u16string_view text) {
  std::string out;
  for (char c : toUtf8(text)) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// The "comment" lines both listing programs print for the book, sorted.
std::vector<std::string> expectedLines(const CommentBook& book) {
  std::vector<std::string> out;
  for (const auto& n : book.notes)
    out.push_back("comment\t" + std::to_string(n.sheet) + "\t" + std::to_string(n.row) + "\t" +
                  std::to_string(n.col) + "\t" + escaped(n.author) + "\t" +
                  (n.shown ? "shown" : "hidden") + "\t" + escaped(n.text));
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> commentLines(const std::string& listing) {
  std::vector<std::string> out;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("comment\t", 0) == 0 || line.find("error\t") != std::string::npos)
      out.push_back(line);
  std::sort(out.begin(), out.end());
  return out;
}

// XML text with its character references and the entities an XML writer uses decoded.
std::string decodedXml(std::string_view xml) {
  std::string text;
  for (size_t i = 0; i < xml.size(); ++i) {
    const size_t semi = xml[i] == '&' ? xml.find(';', i) : std::string_view::npos;
    if (semi == std::string_view::npos) {
      text += xml[i];
      continue;
    }
    const std::string entity(xml.substr(i + 1, semi - i - 1));
    static const std::pair<const char*, char> named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [name, c] : named)
      if (entity == name) text += c;
    if (entity.size() > 1 && entity[0] == '#') text += char(std::stoi(entity.substr(1)));
    i = semi;
  }
  return text;
}

// The text of each comment in .xlsx comment parts: its runs' texts joined.
std::vector<std::string> xlsxCommentTexts(const std::string& xml) {
  std::vector<std::string> out;
  for (size_t at = xml.find("<comment "); at != std::string::npos;
       at = xml.find("<comment ", at + 1)) {
    const size_t end = std::min(xml.find("</comment>", at), xml.size());
    std::string text;
    for (size_t t = xml.find("<t", at); t < end; t = xml.find("<t", t + 1)) {
      if (xml[t + 2] != '>' && xml[t + 2] != ' ') continue;  // not a <t> element
      const size_t from = xml.find('>', t) + 1, to = std::min(xml.find("</t>", from), end);
      text += decodedXml(std::string_view(xml).substr(from, to - from));
    }
    out.push_back(text);
  }
  return out;
}

// The value of an attribute of the element that starts at `element`, decoded; empty when
// it has none.
std::string attribute(const std::string& xml, size_t element, const std::string& name) {
  const size_t end = xml.find('>', element);
  const size_t at = xml.find(" " + name + "=\"", element);
  if (at == std::string::npos || at > end) return "";
  const size_t from = at + name.size() + 3;
  return decodedXml(std::string_view(xml).substr(from, xml.find('"', from) - from));
}

// "A1" for row 0, column 0.
std::string cellName(int32_t row, int32_t col) {
  std::string letters;
  for (int32_t c = col + 1; c > 0; c = (c - 1) / 26) letters.insert(0, 1, char('A' + (c - 1) % 26));
  return letters + std::to_string(row + 1);
}

class CommentPeers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    book_ = new CommentBook(makeCommentBook());
    dir_ = new fs::path(scratchDir("comment_peers"));
    file_ = new fs::path(*dir_ / "comments.xls");
    ASSERT_TRUE(book_->ctl->write(fromUtf8(file_->string())));
  }
  static void TearDownTestSuite() {
    delete book_;
    delete dir_;
    delete file_;
  }
  static CommentBook* book_;
  static fs::path* dir_;
  static fs::path* file_;
};

CommentBook* CommentPeers::book_ = nullptr;
fs::path* CommentPeers::dir_ = nullptr;
fs::path* CommentPeers::file_ = nullptr;

TEST_F(CommentPeers, PoiListsEveryComment) {
  if (!havePoi()) GTEST_SKIP() << "POI or a JDK absent";
  const std::string cp = poiClassPath();
  const fs::path classes = *dir_ / "poi";
  fs::create_directories(classes);
  std::string out;
  ASSERT_EQ(runCommand("javac -nowarn -cp " + cp + " -d " + classes.string() +
                           " " KELDA_SOURCE_DIR "/tests/roundtrip/PoiComments.java 2>&1",
                       out),
            0)
      << out;
  ASSERT_EQ(runCommand("java -cp " + cp + ":" + classes.string() + " PoiComments '" +
                           file_->string() + "' 2>&1",
                       out),
            0)
      << out;
  EXPECT_EQ(commentLines(out), expectedLines(*book_)) << out;
}

TEST_F(CommentPeers, XlrdListsEveryComment) {
  std::string out;
  if (runCommand("/usr/bin/python3 -c 'import xlrd' 2>/dev/null", out) != 0)
    GTEST_SKIP() << "no xlrd";
  ASSERT_EQ(runCommand("/usr/bin/python3 " KELDA_SOURCE_DIR "/tests/writer/xlrd_comments.py '" +
                           file_->string() + "' 2>&1",
                       out),
            0)
      << out;
  EXPECT_EQ(commentLines(out), expectedLines(*book_)) << out;
}

TEST_F(CommentPeers, LibreOfficeKeepsEveryText) {
  if (!haveProgram("soffice") || !haveProgram("unzip"))
    GTEST_SKIP() << "LibreOffice or unzip absent";
  std::string out;
  const std::string profile = "file://" + (*dir_ / "profile").string();
  ASSERT_EQ(runCommand("cd " + dir_->string() +
                           " && timeout 180 soffice -env:UserInstallation=" + profile +
                           " --headless --convert-to xlsx --outdir " + dir_->string() + " " +
                           file_->string() + " 2>&1 && unzip -p comments.xlsx 'xl/comments*.xml'",
                       out),
            0)
      << out;
  // LibreOffice leaves the empty comment out and turns a CR LF into a line feed.
  std::vector<std::string> expected, found = xlsxCommentTexts(out);
  for (const auto& n : book_->notes) {
    std::string text = toUtf8(n.text);
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
      text.erase(at, 1);
    if (!text.empty()) expected.push_back(text);
  }
  std::sort(expected.begin(), expected.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

TEST_F(CommentPeers, GnumericListsEveryComment) {
  if (!haveProgram("ssconvert") || !haveProgram("zcat")) GTEST_SKIP() << "Gnumeric or zcat absent";
  std::string out;
  const fs::path converted = *dir_ / "comments.gnumeric";
  ASSERT_EQ(runCommand("timeout 180 ssconvert '" + file_->string() + "' '" + converted.string() +
                           "' >/dev/null 2>&1 && zcat -f '" + converted.string() + "'",
                       out),
            0)
      << out;
  // Sheet, cell, author and text of each comment, by the sheet it lies in.
  std::vector<std::string> found, expected;
  size_t sheet = 0;
  for (size_t at = out.find("<gnm:"); at != std::string::npos; at = out.find("<gnm:", at + 1)) {
    if (out.compare(at, 11, "<gnm:Sheet ") == 0) ++sheet;
    if (out.compare(at, 16, "<gnm:CellComment") != 0) continue;
    found.push_back(std::to_string(sheet - 1) + "\t" + attribute(out, at, "ObjectBound") + "\t" +
                    attribute(out, at, "Author") + "\t" + attribute(out, at, "Text"));
  }
  for (const auto& n : book_->notes)
    expected.push_back(std::to_string(n.sheet) + "\t" + cellName(n.row, n.col) + "\t" +
                       toUtf8(n.author) + "\t" + toUtf8(n.text));
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace kelda::test
