#include "kelda/biff/writer/xls_write.h"

#include <optional>

#include "kelda/biff/writer/emit.h"
#include "kelda/control/workbook.h"
#include "kelda/platform/automation/error.h"
#include "kelda/platform/storage/atomic_file.h"
#include "kelda/platform/storage/compound_writer.h"

namespace kelda {

bool CXLSWrite::write(const std::string& path) {
  book_.fileFormat = 7;  // xlExcel2000, whatever happens next
  std::optional<storage::AtomicFile> file;
  try {
    file.emplace(path);
  } catch (const Error&) {
    return false;
  }
  file->write(storage::buildCompoundFile(u"Workbook", buildStream()));
  file->commit();
  return true;
}

std::string CXLSWrite::buildStream() {
  biff::RecordStream out;
  // About 12 bytes per cell record, plus the globals.
  size_t cells = 0;
  for (size_t i = 0; i < book_.worksheets.size(); ++i)
    cells += book_.worksheets.at(i)->cells().store().cellCount();
  out.reserve(16384 + cells * 14);

  biff::WriteContext ctx{out, book_, book_.cellFormats.size()};
  biff::writeGlobals(ctx);
  for (size_t i = 0; i < book_.worksheets.size(); ++i) {
    CWorksheet& sheet = *book_.worksheets.at(i);
    sheet.CalcDimensions();
    out.patch32(sheet.boundSheetPosition(), uint32_t(out.tell()));
    biff::writeSheetHead(ctx, sheet);
    biff::writeCells(ctx, sheet);
    biff::writeSheetTail(ctx, sheet, i);
  }
  return out.take();
}

}  // namespace kelda
