#pragma once
// A workbook of comments for the writer's tests and the real readers: comments on several
// cells of a sheet (one shown, texts with line breaks and non-ASCII characters, one long
// enough to go on in a second CONTINUE record, one empty), a sheet with pictures and
// comments together, and a sheet without any.
#include <cstdint>
#include <string>
#include <vector>

#include "kelda/control/control.h"

namespace kelda::test {

struct CommentBook {
  struct Note {
    size_t sheet;
    int32_t row, col;
    std::u16string author;
    bool shown;
    std::u16string text;
    bool operator==(const Note&) const = default;
  };
  Ref<CKeldaCtrl> ctl;
  std::vector<Note> notes;  // by sheet, in the order of each sheet's Comments
  size_t pictureSheet = 0;  // the sheet with two pictures too
};

CommentBook makeCommentBook();

}  // namespace kelda::test
