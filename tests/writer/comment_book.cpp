/*
 * Builds a three-sheet workbook in memory from one list of notes, which is returned beside it so
 * tests can compare what a reader finds with what went in.
 */
#include "tests/writer/comment_book.h"

#include <filesystem>

#include "kelda/drawing/comment.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/writer/written.h"

namespace kelda::test {

CommentBook makeCommentBook() {
  CommentBook book;
  book.ctl = newBook({u"Notes", u"Art", u"Plain"});
  std::u16string longText;
  // Size is tested before each append, so the text ends on a whole line with at least 5,000 UTF-16
  // units, past the 4,111 one CONTINUE record takes.
  for (int i = 0; longText.size() < 5000; ++i)
    longText += u"line " + fromUtf8(std::to_string(i)) + u" \u00FCber \u6CE8\u91C8\n";
  // Order matters: the read-back test compares it element by element, and sheet 0's rows run 0, 4,
  // 9, 1, 99, so sorting by cell would show.
  book.notes = {
      {0, 0, 0, u"Ann", true, u"Ann:\nchecked"},
      {0, 4, 2, u"J\u00F6rg M\u00FCller", false,
       u"Gr\u00FC\u00DFe \u2014 \u6CE8\u91C8 \u00E9t\u00E9"},
      {0, 9, 1, u"Ann", false, longText},
      {0, 1, 3, u"Bob", false, u""},
      {0, 99, 25, u"", false, u"no author, far out"},
      {1, 1, 1, u"Cy", true, u"beside a picture"},
      {1, 7, 5, u"Cy", false, u"second\r\nline"},
  };
  book.pictureSheet = 1;
  auto& sheets = *book.ctl->Worksheets();
  for (const auto& n : book.notes) {
    auto c = make<CComment>(n.text, n.row, n.col);
    c->setAuthor(n.author);
    c->setVisible(n.shown);
    sheets.at(n.sheet)->comments().append(std::move(c));
  }
  const std::string png =
      (std::filesystem::path(KELDA_SOURCE_DIR) / "tests/writer/data/gradient.png").string();
  sheets.at(1)->AddImage(fromUtf8(png), 2, 2, 4, 4, 0, 0, 0, 0);
  sheets.at(1)->AddImage(fromUtf8(png), 6, 0, 8, 2, 0, 0, 0, 0);
  sheets.at(0)->cells().store().putDouble(0, 0, 15, xlCellTypeFloat, 1);
  sheets.at(2)->cells().store().putDouble(0, 0, 15, xlCellTypeFloat, 2);
  return book;
}

}  // namespace kelda::test
