// Arbitrary bytes read as a plain workbook stream, written as a BIFF8 stream and read again:
// the second read succeeds and gives the same cells (of the kinds a written file holds) and
// comments (those a file can hold), and each formula written reads as the same text (when
// every sheet of the file was written: a reference to a sheet that is not, such as a macro
// module, becomes #REF!).
#include <cstdlib>

#include "fuzz/workbook_io.h"
#include "kelda/biff/writer/comment_records.h"
#include "kelda/biff/writer/xls_write.h"
#include "kelda/drawing/comment.h"
#include "kelda/model/worksheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto first = kelda::make<kelda::CKeldaCtrl>();
  kelda::fuzz::readStream(*first, {data, size});
  std::string written;
  try {
    written = kelda::CXLSWrite(first->workbook()).buildStream();
  } catch (const kelda::Error& e) {
    if (!*e.what()) std::abort();
    return 0;
  }
  auto second = kelda::make<kelda::CKeldaCtrl>();
  if (!kelda::biff::CXLSRead(second->workbook()).readBytes(written)) {
    std::abort();
  }
  if (kelda::fuzz::writtenCells(*first) != kelda::fuzz::writtenCells(*second)) std::abort();
  kelda::CXLSReadWrite& book = first->workbook();
  // Every comment the file can hold reads back with its cell, author, shown flag and text
  // (author and text as far as the file holds them).
  for (size_t s = 0; s < book.worksheets.size(); ++s) {
    const kelda::biff::SheetNotes notes = kelda::biff::notesOf(*book.worksheets.at(s));
    const kelda::CComments& again = second->Worksheets()->at(s)->comments();
    if (again.size() != notes.written.size()) std::abort();
    for (size_t i = 0; i < again.size(); ++i) {
      const kelda::CComment& a = *notes.written[i];
      const kelda::CComment& b = *again.at(i);
      if (a.Row() != b.Row() || a.Col() != b.Col() || a.visible() != b.visible() ||
          a.author().substr(0, kelda::biff::kMaxNoteAuthor) != b.author() ||
          a.Text().substr(0, kelda::biff::kMaxNoteText) != b.Text())
        std::abort();
    }
  }
  if (book.formulaLinks.tabs.size() != book.worksheets.size()) return 0;
  for (size_t s = 0; s < book.worksheets.size(); ++s) {
    kelda::CCells* before = first->Worksheets()->at(s)->Cells();
    kelda::CCells* after = second->Worksheets()->at(s)->Cells();
    for (const auto& [key, entry] : after->store().formulas().cells()) {
      kelda::Ref<kelda::CCell> a = before->Item(int32_t(key >> 8), int32_t(key & 0xFF));
      kelda::Ref<kelda::CCell> b = after->Item(int32_t(key >> 8), int32_t(key & 0xFF));
      if (!a || !b || a->Formula() != b->Formula()) std::abort();
    }
  }
  return 0;
}
