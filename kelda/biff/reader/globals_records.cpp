// Workbook settings from the records of the globals substream.
#include "kelda/biff/code_pages.h"
#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/text.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/model/workbook.h"

namespace kelda::biff {

void onCalcCount(CXLSRead& rd, const Record& r) {
  rd.book().maxIterations = r.u16(0);
}
void onCalcMode(CXLSRead& rd, const Record& r) {
  rd.book().calculation = r.u16(0);
}
void onPrecision(CXLSRead& rd, const Record& r) {
  rd.book().precisionAsDisplayed = r.u16(0) == 0;
}
void onRefMode(CXLSRead& rd, const Record& r) {
  rd.book().referenceStyle = r.u16(0);
}
void onDelta(CXLSRead& rd, const Record& r) {
  rd.book().maxChange = r.f64(0);
}
void onIteration(CXLSRead& rd, const Record& r) {
  rd.book().iteration = r.u16(0) == 1;
}
void onDateMode(CXLSRead& rd, const Record& r) {
  rd.book().dateSystem1904 = r.u16(0) == 1;
}
void onFileSharing(CXLSRead& rd, const Record& r) {
  rd.book().readOnlyRecommended = r.u16(0) == 1;
}
void onSaveRecalc(CXLSRead& rd, const Record& r) {
  rd.book().calculateBeforeSave = r.u16(0) == 1;
}
void onHideObj(CXLSRead& rd, const Record& r) {
  rd.book().displayDrawingObjects = r.u16(0);
}
void onUsesElfs(CXLSRead& rd, const Record& r) {
  rd.book().acceptLabelsInFormulas = r.u16(0) == 1;
}

void onBookBool(CXLSRead& rd, const Record& r) {
  if (rd.version() >= 4) rd.book().saveLinkValues = r.u16(0) == 0;
}

void onWriteAccess(CXLSRead& rd, const Record& r) {
  // The name is padded with spaces to a fixed length; the count excludes the padding.
  rd.book().userName =
      rd.version() >= 6 ? decodeUnicode(r, 2, r.u16(0)) : rd.text8(r.bytes(1, r.u8(0)));
}

void onCodePage(CXLSRead& rd, const Record& r) {
  // BIFF8 text is Unicode or Latin-1 whatever the record says.
  // A page we cannot convert leaves the process-wide one.
  if (rd.version() >= 6) return;
  if (auto page = pageFromCodepageRecord(r.u16(0))) rd.setCodePage(*page);
}

}  // namespace kelda::biff
