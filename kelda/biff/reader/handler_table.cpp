/*
 * Builds, at compile time, the table that sends a record number to its handler. Each row of
 * kEntries takes its minimum lengths from the record catalogue through entry(), and makeSlots()
 * then turns the rows into an array indexed by record number. The inline findHandler() in the
 * header reads both results, so a lookup is one bounds test and two array reads, with no search.
 * isCellRecord() goes through the same lookup and judges a record by the handler it finds.
 */
#include "kelda/biff/reader/handler_table.h"

#include <array>

#include "kelda/biff/reader/handlers.h"

namespace kelda::biff {

namespace {

// A handler and the minimum data lengths the catalogue gives its record.
// (Found by value: a sanitizer build does not take pointer tests as constant.)
constexpr HandlerEntry entry(uint16_t number, Handler handler) {
  // This linear search runs while the compiler evaluates kEntries, so it costs nothing when a file
  // is read. If the catalogue listed a number twice, the first match would win.
  for (const RecordKind& kind : recordKinds()) {
    if (kind.number == number)
      return {number,
              {kind.minLength[0], kind.minLength[1], kind.minLength[2], kind.minLength[3]},
              handler};
  }
  // Reaching a throw ends constant evaluation, and that is an error only because kEntries is
  // constexpr. Without that keyword the same mistake would surface as an exception at startup.
  throw "a handled record is missing from the catalogue";  // fails the build
}

// Row order carries no meaning, since the slots are computed from it, so a row can go in anywhere.
// Several numbers may share one handler, as the four BOF numbers do, but each keeps the minimum
// lengths of its own catalogue entry.
constexpr HandlerEntry kEntries[] = {
    // substreams
    entry(rec::kBofBiff2, onBof),
    entry(rec::kBofBiff3, onBof),
    entry(rec::kBofBiff4, onBof),
    entry(rec::kBof, onBof),
    entry(rec::kEof, onEof),
    entry(rec::kBoundSheet, onBoundSheet),
    entry(rec::kSst, onSst),
    // workbook settings
    entry(rec::kCalcCount, onCalcCount),
    entry(rec::kCalcMode, onCalcMode),
    entry(rec::kPrecision, onPrecision),
    entry(rec::kRefMode, onRefMode),
    entry(rec::kDelta, onDelta),
    entry(rec::kIteration, onIteration),
    entry(rec::kDateMode, onDateMode),
    entry(rec::kCodePage, onCodePage),
    entry(rec::kFileSharing, onFileSharing),
    entry(rec::kWriteAccess, onWriteAccess),
    entry(rec::kSaveRecalc, onSaveRecalc),
    entry(rec::kHideObj, onHideObj),
    entry(rec::kBookBool, onBookBool),
    entry(rec::kUsesElfs, onUsesElfs),
    entry(rec::kWindow1, onWindow1),
    // what formulas refer to
    entry(rec::kExternSheet, onExternSheet),
    entry(rec::kSupBook, onSupBook),
    entry(rec::kExternName, onExternName),
    entry(rec::kExternNameBiff34, onExternName),
    entry(rec::kName, onName),
    entry(rec::kNameBiff34, onName),
    // formatting: every FONT and XF record takes a position, whatever its length
    entry(rec::kFont, onFont),
    entry(rec::kFontBiff34, onFont),
    entry(rec::kPalette, onPalette),
    entry(rec::kFormatBiff23, onFormat),
    entry(rec::kFormat, onFormat),
    entry(rec::kXfBiff2, onXf),
    entry(rec::kXfBiff3, onXf),
    entry(rec::kXfBiff4, onXf),
    entry(rec::kXf, onXf),
    entry(rec::kStyle, onStyle),
    // cells
    entry(rec::kBlankBiff2, onBlank),
    entry(rec::kBlank, onBlank),
    entry(rec::kInteger, onInteger),
    entry(rec::kNumberBiff2, onNumber),
    entry(rec::kNumber, onNumber),
    entry(rec::kRkBiff2, onRk),
    entry(rec::kRk, onRk),
    entry(rec::kMulRk, onMulRk),
    entry(rec::kMulBlank, onMulBlank),
    entry(rec::kLabelBiff2, onLabel),
    entry(rec::kLabel, onLabel),
    entry(rec::kRString, onLabel),
    entry(rec::kLabelSst, onLabelSst),
    entry(rec::kBoolErrBiff2, onBoolErr),
    entry(rec::kBoolErr, onBoolErr),
    entry(rec::kFormula, onFormula),
    entry(rec::kFormulaBiff3, onFormula),
    entry(rec::kFormulaBiff4, onFormula),
    // sheet windows, page setup, hyperlinks, comments
    entry(rec::kWindow2Biff2, onWindow2),
    entry(rec::kWindow2, onWindow2),
    entry(rec::kPane, onPane),
    entry(rec::kLeftMargin, onLeftMargin),
    entry(rec::kRightMargin, onRightMargin),
    entry(rec::kTopMargin, onTopMargin),
    entry(rec::kBottomMargin, onBottomMargin),
    entry(rec::kHCenter, onHCenter),
    entry(rec::kVCenter, onVCenter),
    entry(rec::kPrintHeaders, onPrintHeaders),
    entry(rec::kPrintGridlines, onPrintGridlines),
    entry(rec::kSetup, onSetup),
    entry(rec::kHeader, onHeader),
    entry(rec::kFooter, onFooter),
    entry(rec::kHorizontalPageBreaks, onHorizontalPageBreaks),
    entry(rec::kVerticalPageBreaks, onVerticalPageBreaks),
    entry(rec::kHlink, onHlink),
    entry(rec::kObj, onObj),
    entry(rec::kNote, onNote),
    // protection: a sheet's kept, the workbook's counted
    entry(rec::kProtect, onProtect),
    entry(rec::kWindowProtect, onProtect),
    entry(rec::kPassword, onPassword),
    // features the model does not keep, counted
    entry(rec::kDv, onUnkept),
    entry(rec::kCf, onUnkept),
    entry(rec::kCf12, onUnkept),
    entry(rec::kAutoFilterInfo, onUnkept),
    entry(rec::kSxView, onUnkept),
    entry(rec::kXct, onUnkept),
    entry(rec::kScenario, onUnkept),
    entry(rec::kUserBView, onUnkept),
    entry(rec::kBitmap, onUnkept),
    entry(rec::kQsi, onUnkept),
    entry(rec::kFeat11, onUnkept),
    entry(rec::kFeat12, onUnkept),
    entry(rec::kObProj, onObProj),
    entry(rec::kFeat, onFeat),
    // pictures
    entry(rec::kMsoDrawingGroup, onMsoDrawingGroup),
    entry(rec::kMsoDrawing, onMsoDrawing),
    entry(rec::kTxo, onTxo),
    // sheet settings and layout
    entry(rec::kDimensionsBiff2, onDimensions),
    entry(rec::kDimensions, onDimensions),
    entry(rec::kDefaultRowHeightBiff2, onDefaultRowHeight),
    entry(rec::kDefaultRowHeight, onDefaultRowHeight),
    entry(rec::kDefColWidth, onDefColWidth),
    entry(rec::kStandardWidth, onStandardWidth),
    entry(rec::kScl, onScl),
    entry(rec::kRowBiff2, onRow),
    entry(rec::kRow, onRow),
    entry(rec::kColInfo, onColInfo),
    entry(rec::kGuts, onGuts),
    entry(rec::kWsBool, onWsBool),
    entry(rec::kMergedCells, onMergedCells),
};

constexpr std::array<uint8_t, kNumbers> makeSlots() {
  // The empty braces zero the array, and findHandler() takes 0 as "no handler".
  std::array<uint8_t, kNumbers> slots{};
  // Storing index + 1 keeps 0 free: row 0 is stored as 1 and findHandler() subtracts the 1 again.
  // A number listed twice would silently keep its later row, while one at or above kNumbers would
  // index past the array and fail to compile.
  for (size_t i = 0; i < std::size(kEntries); ++i) slots[kEntries[i].number] = uint8_t(i + 1);
  return slots;
}

// A slot is one byte. The 254 rows allowed here need slots up to 254, whereas a 256th row would
// wrap to 0 and look unhandled.
static_assert(std::size(kEntries) < 255);

}  // namespace

// The extern declaration in the header gives this constant external linkage, which findHandler()
// needs when it is inlined into other source files.
constexpr std::array<uint8_t, kNumbers> kSlots = makeSlots();
const HandlerEntry* const kHandlerEntries = kEntries;

bool isCellRecord(uint16_t number) {
  const HandlerEntry* e = findHandler(number);
  if (!e) return false;
  // Comparing handlers instead of numbers covers every variant of a record at once: kNumberBiff2
  // and kNumber both match onNumber. A new cell handler must be added to this list as well as to
  // kEntries.
  for (Handler cell : {onBlank, onInteger, onNumber, onRk, onMulRk, onMulBlank, onLabel, onLabelSst,
                       onBoolErr, onFormula})
    if (e->handler == cell) return true;
  return false;
}

}  // namespace kelda::biff
