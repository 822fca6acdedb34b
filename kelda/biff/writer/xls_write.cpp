#include "kelda/biff/writer/xls_write.h"

#include <optional>

#include "kelda/biff/crypto/workbook_encryption.h"
#include "kelda/biff/writer/comment_records.h"
#include "kelda/biff/writer/emit.h"
#include "kelda/biff/writer/formula_cells.h"
#include "kelda/biff/writer/link_table.h"
#include "kelda/model/workbook.h"
#include "kelda/platform/automation/error.h"
#include "kelda/platform/storage/atomic_file.h"
#include "kelda/platform/storage/compound_writer.h"

namespace kelda {

namespace {
// The most of the stream held in memory while it is written.
constexpr size_t kWindow = size_t(4) << 20;
}  // namespace

bool CXLSWrite::write(const std::string& path, const biff::crypto::Password* password) {
  book_.fileFormat = 7;  // xlExcel2000, whatever happens next
  std::optional<storage::AtomicFile> file;
  error_.clear();
  try {
    file.emplace(path);
  } catch (const Error& e) {
    error_ = e.what();
    return false;
  }
  if (password && !password->empty()) {
    std::string stream = buildStream();
    biff::crypto::encryptWithCryptoApi(stream, *password);
    file->write(storage::layOutCompoundFile(u"Workbook", stream).views());
    file->commit();
    return true;
  }
  // The stream goes to the file a window at a time, from where its sectors start when it
  // turns out larger than the window; a stream that fits is laid out as usual.
  biff::RecordStream stream(kWindow, [&](uint64_t at, std::string_view bytes) {
    // layOutAfterStream refuses such a stream too; this stops it before it fills the disk.
    if (at + bytes.size() >= storage::kStreamSizeLimit)
      throwInvalidArg("the workbook stream does not fit in a version 3 compound file (under 2 GB)");
    file->writeAt(storage::kStreamFirstOffset + at, bytes);
    file->startFlush(storage::kStreamFirstOffset + at, bytes.size());
  });
  buildStream(stream);
  if (stream.spilled() == 0) {
    file->write(storage::layOutCompoundFile(u"Workbook", stream.bytes()).views());
  } else {
    stream.flush();
    const storage::CompoundFilePieces pieces =
        storage::layOutAfterStream(u"Workbook", stream.tell());
    file->writeAt(0, pieces.head());
    const std::string_view after[] = {pieces.padding, pieces.tail()};
    file->writeAt(storage::kStreamFirstOffset + stream.tell(), after);
  }
  file->commit();
  return true;
}

std::string CXLSWrite::notWritten(const CXLSReadWrite& book) {
  std::string left = book.unkept.summary();
  biff::SheetNotes all;
  for (const Ref<CWorksheet>& sheet : book.worksheets.elements()) {
    const biff::SheetNotes notes = biff::notesOf(*sheet);
    all.offGrid += notes.offGrid;
    all.sharedCell += notes.sharedCell;
    all.pastObjects += notes.pastObjects;
    all.authorsCut += notes.authorsCut;
    all.textsCut += notes.textsCut;
  }
  appendCounted(left, all.offGrid, "a comment outside the 65,536 x 256 grid",
                "comments outside the 65,536 x 256 grid");
  appendCounted(left, all.sharedCell, "a second comment on a cell",
                "comments on a cell that has one already");
  appendCounted(left, all.pastObjects, "a comment past 65,535 objects on its sheet",
                "comments past 65,535 objects on their sheet");
  appendCounted(left, all.authorsCut, "the end of a comment author over 54 characters",
                "the ends of comment authors over 54 characters");
  appendCounted(left, all.textsCut, "the end of a comment over 65,535 characters",
                "the ends of comments over 65,535 characters");
  return left;
}

std::string CXLSWrite::buildStream() {
  biff::RecordStream out;
  buildStream(out);
  return out.take();
}

void CXLSWrite::buildStream(biff::RecordStream& out) {
  // The BOUNDSHEET offsets are places in `out`: they count from its start.
  if (out.tell() != 0) throwInvalidArg("the workbook stream is built into an empty stream only");
  diagnostics_.clear();
  if (const std::string left = notWritten(book_); !left.empty())
    diagnostics_.add({Severity::Warning, "", -1, "", -1, "not written: " + left, ""});
  // Room for the largest cell record (NUMBER, 18 bytes) per cell, the shared strings as
  // written (3 bytes before each text's UTF-16 units, a CONTINUE header and option byte for
  // every record's worth) and the rest: the stream never moves while it grows, and room that
  // is reserved but not written costs no memory.
  size_t cells = 0;
  for (size_t i = 0; i < book_.worksheets.size(); ++i)
    cells += book_.worksheets.at(i)->cells().store().cellCount();
  const CSST& sst = book_.worksheets.sharedStrings();
  size_t strings = 0;
  for (size_t i = 0; i < sst.size(); ++i) strings += 3 + 2 * sst.Get(int64_t(i)).size();
  out.reserve(65536 + cells * 18 + strings + strings / 1024);

  lost_ = {};
  biff::LinkTable links(book_);
  links.prepare(book_);
  std::vector<bool> uncalculated;
  for (size_t i = 0; i < book_.worksheets.size(); ++i)
    uncalculated.push_back(
        biff::hasUncalculated(book_.worksheets.at(i)->cells().store().formulas()));
  biff::WriteContext ctx{out,
                         book_,
                         book_.cellFormats.size(),
                         biff::kMaxRecordData,
                         {},
                         &links,
                         &lost_,
                         std::move(uncalculated),
                         biff::planDrawings(book_.worksheets)};
  biff::writeGlobals(ctx);
  for (size_t i = 0; i < book_.worksheets.size(); ++i) {
    CWorksheet& sheet = *book_.worksheets.at(i);
    sheet.CalcDimensions();
    out.patch32(ctx.boundSheetPositions[i], uint32_t(out.tell()));
    biff::writeSheetHead(ctx, sheet, i);
    biff::writeCells(ctx, sheet);
    biff::writeSheetTail(ctx, sheet, i);
  }
  // The formulas written as values, one warning per reason.
  diagnostics_.append(lost_.diagnostics());
}

}  // namespace kelda
