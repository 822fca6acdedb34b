// Protection: a sheet's PROTECT and PASSWORD are kept on the worksheet; the workbook's
// (its structure, its windows, their password: PROTECT and PASSWORD in the globals,
// WINDOWPROTECT anywhere) are not kept, and counted.
#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/records.h"
#include "kelda/model/workbook.h"

namespace kelda::biff {

void onProtect(CXLSRead& rd, const Record& r) {
  if (rd.insideSheet() && r.number == rec::kProtect) {
    CWorksheet& sheet = rd.sheet(r);
    sheet.setProtection(r.u16(0) != 0, sheet.passwordVerifier());
  } else if (r.u16(0) != 0) {
    rd.book().unkept.note(UnkeptFeature::WorkbookProtection);
  }
}

void onPassword(CXLSRead& rd, const Record& r) {
  if (rd.insideSheet()) {
    CWorksheet& sheet = rd.sheet(r);
    sheet.setProtection(sheet.isProtected(), r.u16(0));
  } else if (r.u16(0) != 0) {
    rd.book().unkept.note(UnkeptFeature::WorkbookProtection);
  }
}

}  // namespace kelda::biff
