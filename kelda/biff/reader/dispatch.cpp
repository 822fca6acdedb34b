/*
 * Maps a BIFF record number to its handler and to the shortest data that handler accepts in each
 * version family. The entries are grouped by subject, not sorted, so a second table, built at
 * compile time from the first, gives the position of each number's entry. findHandler in the
 * header reads that slot table and then the entry, without a search. It does not compare lengths:
 * the caller gets the minimums with the entry, in the column order familyOf returns, so version 3
 * uses column 1. Numbers that share a handler still need an entry each.
 */
#include "kelda/biff/reader/dispatch.h"

#include <array>

#include "kelda/biff/reader/handlers.h"

namespace kelda::biff {

namespace {

// Minimum data lengths: {BIFF2, BIFF3-BIFF4, BIFF5-BIFF7, BIFF8}.
constexpr HandlerEntry kEntries[] = {
    // substreams
    {0x0009, {4, 4, 4, 4}, onBof},
    {0x0209, {4, 4, 4, 4}, onBof},
    {0x0409, {4, 4, 4, 4}, onBof},
    {0x0809, {4, 4, 4, 4}, onBof},
    {0x000A, {0, 0, 0, 0}, onEof},
    {0x0085, {1, 1, 7, 8}, onBoundSheet},
    {0x002F, {0, 0, 0, 0}, onFilePass},
    {0x01B2, {18, 18, 18, 18}, onDval},
    {0x00FC, {8, 8, 8, 8}, onSst},
    // workbook settings
    {0x000C, {2, 2, 2, 2}, onCalcCount},
    {0x000D, {2, 2, 2, 2}, onCalcMode},
    {0x000E, {2, 2, 2, 2}, onPrecision},
    {0x000F, {2, 2, 2, 2}, onRefMode},
    {0x0010, {8, 8, 8, 8}, onDelta},
    {0x0011, {2, 2, 2, 2}, onIteration},
    {0x0022, {2, 2, 2, 2}, onDateMode},
    {0x0042, {2, 2, 2, 2}, onCodePage},
    {0x005B, {2, 2, 2, 2}, onFileSharing},
    {0x005C, {1, 1, 1, 3}, onWriteAccess},
    {0x005F, {2, 2, 2, 2}, onSaveRecalc},
    {0x008D, {2, 2, 2, 2}, onHideObj},
    {0x00DA, {2, 2, 2, 2}, onBookBool},
    {0x0160, {2, 2, 2, 2}, onUsesElfs},
    {0x003D, {9, 10, 18, 18}, onWindow1},
    // formatting: every FONT and XF record takes a position, whatever its length
    {0x0031, {0, 0, 0, 0}, onFont},
    {0x0231, {0, 0, 0, 0}, onFont},
    {0x0092, {2, 2, 2, 2}, onPalette},
    {0x001E, {0, 0, 2, 2}, onFormat},
    {0x041E, {0, 0, 2, 2}, onFormat},
    {0x0043, {0, 0, 0, 0}, onXf},
    {0x0243, {0, 0, 0, 0}, onXf},
    {0x0443, {0, 0, 0, 0}, onXf},
    {0x00E0, {0, 0, 0, 0}, onXf},
    {0x0293, {2, 2, 2, 2}, onStyle},
    // cells
    {0x0001, {7, 6, 6, 6}, onBlank},
    {0x0201, {7, 6, 6, 6}, onBlank},
    {0x0002, {9, 9, 9, 9}, onInteger},
    {0x0003, {15, 14, 14, 14}, onNumber},
    {0x0203, {15, 14, 14, 14}, onNumber},
    {0x007E, {10, 10, 10, 10}, onRk},
    {0x027E, {10, 10, 10, 10}, onRk},
    {0x00BD, {6, 6, 6, 6}, onMulRk},
    {0x00BE, {6, 6, 6, 6}, onMulBlank},
    {0x0004, {8, 8, 8, 8}, onLabel},
    {0x0204, {8, 8, 8, 8}, onLabel},
    {0x00D6, {8, 8, 8, 8}, onLabel},
    {0x00FD, {10, 10, 10, 10}, onLabelSst},
    {0x0005, {9, 8, 8, 8}, onBoolErr},
    {0x0205, {9, 8, 8, 8}, onBoolErr},
    {0x0006, {15, 14, 14, 14}, onFormula},
    {0x0206, {15, 14, 14, 14}, onFormula},
    {0x0406, {15, 14, 14, 14}, onFormula},
    // sheet windows, page setup, hyperlinks, comments
    {0x003E, {14, 10, 10, 10}, onWindow2},
    {0x023E, {14, 10, 10, 10}, onWindow2},
    {0x0041, {9, 9, 9, 9}, onPane},
    {0x0026, {8, 8, 8, 8}, onLeftMargin},
    {0x0027, {8, 8, 8, 8}, onRightMargin},
    {0x0028, {8, 8, 8, 8}, onTopMargin},
    {0x0029, {8, 8, 8, 8}, onBottomMargin},
    {0x0083, {2, 2, 2, 2}, onHCenter},
    {0x0084, {2, 2, 2, 2}, onVCenter},
    {0x002A, {2, 2, 2, 2}, onPrintHeaders},
    {0x002B, {2, 2, 2, 2}, onPrintGridlines},
    {0x00A1, {12, 12, 34, 34}, onSetup},
    {0x0014, {0, 0, 0, 0}, onHeader},
    {0x0015, {0, 0, 0, 0}, onFooter},
    {0x001B, {2, 2, 2, 2}, onHorizontalPageBreaks},
    {0x001A, {2, 2, 2, 2}, onVerticalPageBreaks},
    {0x01B8, {32, 32, 32, 32}, onHlink},
    {0x005D, {0, 0, 0, 0}, onObj},
    {0x001C, {6, 6, 6, 8}, onNote},
    // sheet settings and layout
    {0x0000, {8, 8, 8, 12}, onDimensions},
    {0x0200, {8, 8, 8, 12}, onDimensions},
    {0x0025, {2, 4, 4, 4}, onDefaultRowHeight},
    {0x0225, {2, 4, 4, 4}, onDefaultRowHeight},
    {0x0055, {2, 2, 2, 2}, onDefColWidth},
    {0x0099, {2, 2, 2, 2}, onStandardWidth},
    {0x00A0, {4, 4, 4, 4}, onScl},
    {0x0008, {8, 16, 16, 16}, onRow},
    {0x0208, {8, 16, 16, 16}, onRow},
    {0x007D, {10, 10, 10, 10}, onColInfo},
    {0x0080, {8, 8, 8, 8}, onGuts},
    {0x0081, {2, 2, 2, 2}, onWsBool},
    {0x00E5, {2, 2, 2, 2}, onMergedCells},
};

// Inverts kEntries into a table indexed by record number. Record number 0 is a real entry, so
// absence is marked by the stored value and not by the number.
constexpr std::array<uint8_t, kNumbers> makeSlots() {
  // The zero fill matters: a number that no entry names keeps 0, which findHandler turns into
  // null.
  std::array<uint8_t, kNumbers> slots{};
  // The stored value is the index plus one: 0x0009 is entry 0 and gets 1, 0x0209 is entry 1 and
  // gets 2, and findHandler subtracts the one again. If a number were listed twice, the later
  // entry would win silently. A number at or above kNumbers would index past the array, which
  // stops compilation because kSlots is a constant expression.
  for (size_t i = 0; i < std::size(kEntries); ++i) slots[kEntries[i].number] = uint8_t(i + 1);
  return slots;
}

// A slot is one byte and holds up to the number of entries, so a longer table must not make the
// cast above wrap.
static_assert(std::size(kEntries) < 255);

}  // namespace

// The extern declaration in the header gives this constant external linkage; constexpr alone would
// keep it local to this file.
constexpr std::array<uint8_t, kNumbers> kSlots = makeSlots();
// kEntries is local to this file, so other files reach the entries through this pointer. Slot
// values are positions in that same array.
const HandlerEntry* const kHandlerEntries = kEntries;

}  // namespace kelda::biff
