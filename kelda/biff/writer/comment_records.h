#pragma once
// The comments of a sheet as Excel 97-2003 writes them: each a text box in the sheet's
// drawing (the shape, then its OBJ with the note structure, the client text box and the
// TXO with the text and formatting runs in CONTINUE records), and after every drawing
// object one NOTE per comment that places it on its cell with its author.
//
//   SheetNotes notes = notesOf(sheet);          // what the file can hold of them
//   std::string shape = noteShape(*c, shapeId); // in the sheet drawing's MSODRAWING
//   writeNoteObject(out, *c, objectId, guid);   // right after it
//   writeNotes(out, notes, firstObjectId);      // after the drawing
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kelda/biff/writer/record_stream.h"

namespace kelda {
class CComment;
class CWorksheet;
}  // namespace kelda

namespace kelda::biff {

// The longest author a NOTE holds; a longer one is cut.
constexpr size_t kMaxNoteAuthor = 54;
// The longest comment text a TXO counts; a longer one is cut.
constexpr size_t kMaxNoteText = 65535;

// The comments of a sheet a BIFF8 file holds, in the order they are written (the sheet's
// order), and why the others are not written.
struct SheetNotes {
  std::vector<const CComment*> written;
  size_t offGrid = 0;      // a cell outside the 65,536 x 256 grid
  size_t sharedCell = 0;   // a cell that an earlier comment is on already
  size_t pastObjects = 0;  // beyond the 65,535 drawing objects a sheet can number
  size_t authorsCut = 0;   // written with the author cut to kMaxNoteAuthor characters
  size_t textsCut = 0;     // written with the text cut to kMaxNoteText characters
};

// The comments of `sheet` that are written, after the sheet's pictures in object order.
SheetNotes notesOf(const CWorksheet& sheet);

// The bytes of noteShape.
constexpr size_t kNoteShapeBytes = 126;

// The shape container of a comment's text box: the text box shape with the options Excel
// gives a note (hidden unless the comment is visible), its anchor beside the cell and the
// client data. The container's length also counts the client text box record that
// follows in an MSODRAWING of its own (writeNoteObject).
std::string noteShape(const CComment& comment, uint32_t shapeId);

// A GUID of the note: the same workbook gives the same ids, different comments of it
// (by sheet position and object id) different ones.
std::array<uint8_t, 16> noteGuid(size_t sheetPosition, uint16_t objectId);

// What follows a comment's shape: its OBJ (a note, with its GUID), the MSODRAWING with
// the client text box, the TXO and, unless the text is empty, a CONTINUE record per 8,223
// bytes of 16-bit text (each led by the option byte) and a CONTINUE with the formatting runs.
void writeNoteObject(RecordStream& out, const CComment& comment, uint16_t objectId,
                     const std::array<uint8_t, 16>& guid);

// One NOTE per written comment, the first with object id `firstObjectId`, the next with
// the next id: cell, shown flag, object id and author (one byte a character when all fit).
void writeNotes(RecordStream& out, const SheetNotes& notes, uint16_t firstObjectId);

}  // namespace kelda::biff
