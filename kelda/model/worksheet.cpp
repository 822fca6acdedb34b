/*
 * Holds the behaviour of one sheet: its used range, protection, placed pictures, visibility,
 * copying and the table through which automation hosts reach it. Pictures hold only an index into
 * the image store of the collection the sheet belongs to, so placing one needs that collection and
 * takes a reference on the stored image. The used range is a stored result, refreshed from the
 * cells by CalcDimensions or set directly.
 */
#include "kelda/model/worksheet.h"

#include "kelda/ids.h"
#include "kelda/model/worksheets.h"
#include "kelda/platform/failure.h"

namespace kelda {
namespace {

// Appends a copy of every element of one collection to another.
template <class Collection>
void copyElements(const Collection& from, Collection& to) {
  // Elements are cloned, not shared, so that a later change to one sheet's element does not show
  // in the other sheet.
  for (const auto& element : from.elements()) to.append(element->clone());
}

}  // namespace

CWorksheet::CWorksheet() = default;
CWorksheet::~CWorksheet() = default;

void CWorksheet::CalcDimensions() {
  auto range = cells_.store().scan();
  // The order is both rows, then both columns. All four have the same type, so the compiler would
  // not notice a swap.
  setUsedRange(range.firstRow, range.lastRow, range.firstCol, range.lastCol);
}

void CWorksheet::setUsedRange(uint16_t firstRow, uint16_t lastRow, uint16_t firstCol,
                              uint16_t lastCol) {
  usedFirstRow_ = firstRow;
  usedLastRow_ = lastRow;
  usedFirstCol_ = firstCol;
  usedLastCol_ = lastCol;
}

// Computes the 16-bit password verifier: from the last character to the first, the value is
// rotated left within 15 bits and XORed with one byte, then the length and a constant are mixed
// in. For "ab" the steps give 0x62, 0xA5, 0x148 with the length 2, and finally 0xCF03. An empty
// password gives 0.
uint16_t sheetPasswordVerifier(std::u16string_view password) {
  if (password.empty()) return 0;
  auto fold = [](uint16_t v, uint8_t b) -> uint16_t {
    return uint16_t((((v >> 14) & 1) | ((v << 1) & 0x7FFF)) ^ b);
  };
  uint16_t v = 0;
  for (size_t i = password.size(); i-- > 0;) {
    char16_t unit = password[i];
    // Each character adds one byte: its low byte, or the high byte when the low one is zero, so
    // U+0100 adds 0x01.
    v = fold(v, uint8_t(unit & 0xFF ? unit & 0xFF : unit >> 8));
  }
  // Only the low eight bits of the length count.
  v = fold(v, uint8_t(password.size()));
  return uint16_t(v ^ 0xCE4B);
}

int32_t CWorksheet::SetSheetProtect(bool protect, const std::u16string& password) {
  protected_ = protect;
  // Lifting the protection also drops the verifier, so no old password stays behind; protecting
  // with an empty password leaves the sheet protected with verifier 0.
  passwordVerifier_ = protect ? sheetPasswordVerifier(password) : 0;
  return 0;
}

int32_t CWorksheet::AddImage(const std::u16string& fileName, int32_t xPos, int32_t yPos,
                             int32_t width, int32_t height, int32_t xPosOffset, int32_t yPosOffset,
                             int32_t widthOffset, int32_t heightOffset) {
  // A sheet outside a collection has no image store to add to. This and a failed add both return
  // -1, before any picture is placed.
  if (!collection_) return -1;
  ImageEntry* entry = collection_->images().add(fileName);
  if (!entry) return -1;
  entry->addReference();
  // The positions are cell indexes: width and height are kept as the right column and the bottom
  // row of the anchor, not as sizes. Each value is cut to 16 bits.
  pictures_.push_back({.leftCol = uint16_t(xPos),
                       .leftOffset = uint16_t(xPosOffset),
                       .topRow = uint16_t(yPos),
                       .topOffset = uint16_t(yPosOffset),
                       .rightCol = uint16_t(width),
                       .rightOffset = uint16_t(widthOffset),
                       .bottomRow = uint16_t(height),
                       .bottomOffset = uint16_t(heightOffset),
                       .storeIndex = entry->index(),
                       .name = pictureName(fileName)});
  return int32_t(pictures_.size() - 1);
}

bool CWorksheet::addPicture(Picture picture) {
  // The picture's image must already be in the store; an index that finds none leaves the sheet
  // unchanged and returns false.
  ImageEntry* entry = collection_ ? collection_->images().at(picture.storeIndex) : nullptr;
  if (!entry) return false;
  entry->addReference();
  pictures_.push_back(std::move(picture));
  return true;
}

int32_t CWorksheet::Visible() const {
  // The stored state is 0 visible, 1 hidden, 2 very hidden, while hosts use -1, 0 and 2, so both
  // accessors must translate.
  return visibility_ == 1 ? xlSheetHidden : visibility_ == 2 ? xlSheetVeryHidden : xlSheetVisible;
}

void CWorksheet::SetVisible(int32_t value) {
  if (value != xlSheetVisible && value != xlSheetHidden && value != xlSheetVeryHidden)
    throwInvalidArg("Visible is -1 (visible), 0 (hidden) or 2 (very hidden), not " +
                    std::to_string(value));
  visibility_ = value == xlSheetHidden ? 1 : value == xlSheetVeryHidden ? 2 : 0;
}

// Copies settings, comments, links, breaks, row and column formats and merged cells into a new
// sheet. Cells, pictures and protection are not copied here.
Ref<CWorksheet> CWorksheet::clone() const {
  Ref<CWorksheet> copy = make<CWorksheet>();
  copy->name_ = name_;
  copy->transitionExpEval_ = transitionExpEval_;
  copy->transitionFormEntry_ = transitionFormEntry_;
  copy->standardRowHeight_ = standardRowHeight_;
  copy->standardColWidth_ = standardColWidth_;
  copy->zoom_ = zoom_;
  copy->visibility_ = visibility_;
  // The range is carried over as stored numbers; scanning the copy would not give it, since its
  // cells have not been filled.
  copy->setUsedRange(usedFirstRow_, usedLastRow_, usedFirstCol_, usedLastCol_);
  for (const auto& comment : comments().elements()) copy->comments().append(comment->clone());
  for (const auto& link : hyperlinks().elements()) copy->hyperlinks().append(link->clone());
  copy->outlineSettings().fields() = outlineSettings().fields();
  copyElements(hPageBreaks(), copy->hPageBreaks());
  copyElements(vPageBreaks(), copy->vPageBreaks());
  copy->pageSetup().fields() = pageSetup().fields();
  copyElements(columnFormats(), copy->columnFormats());
  copyElements(rowFormats(), copy->rowFormats());
  copy->worksheetWindow().assign(worksheetWindow());
  copyElements(mergedCells(), copy->mergedCells());
  return copy;
}

const automation::DispatchTable& CWorksheet::dispatchTable() const {
  using namespace automation;
  using C = CWorksheet;
  // Built on the first call and shared by all sheets. The numbers are the ids hosts call members
  // by, so existing ones must keep their meaning and new members need unused ones.
  static const DispatchTable table(
      IID_IWorksheet, u"IWorksheet",
      {
          field<&C::name_>(1, u"Name"),
          field<&C::transitionExpEval_>(2, u"TransitionExpEval"),
          field<&C::transitionFormEntry_>(3, u"TransitionFormEntry"),
          field<&C::standardColWidth_>(4, u"StandardColWidth"),
          field<&C::standardRowHeight_>(5, u"StandardRowHeight"),
          field<&C::zoom_>(6, u"Zoom"),
          readOnly<&CWorksheet::UsedFirstRow>(7, u"UsedFirstRow"),
          readOnly<&CWorksheet::UsedFirstCol>(8, u"UsedFirstCol"),
          readOnly<&CWorksheet::UsedLastRow>(9, u"UsedLastRow"),
          readOnly<&CWorksheet::UsedLastCol>(10, u"UsedLastCol"),
          readOnly<&CWorksheet::OutlineSettings>(11, u"OutlineSettings"),
          readOnly<&CWorksheet::HPageBreaks>(12, u"HPageBreaks"),
          readOnly<&CWorksheet::VPageBreaks>(13, u"VPageBreaks"),
          readOnly<&CWorksheet::PageSetup>(14, u"PageSetup"),
          readOnly<&CWorksheet::ColumnFormats>(15, u"ColumnFormats"),
          readOnly<&CWorksheet::RowFormats>(16, u"RowFormats"),
          readOnly<&CWorksheet::Comments>(17, u"Comments"),
          readOnly<&CWorksheet::WorksheetWindow>(18, u"WorksheetWindow"),
          readOnly<&CWorksheet::MergedCells>(19, u"MergedCells"),
          readOnly<&CWorksheet::Hyperlinks>(20, u"Hyperlinks"),
          readOnly<&CWorksheet::Cells>(21, u"Cells"),
          method<&CWorksheet::CalcDimensions>(30, u"CalcDimensions"),
          method<&CWorksheet::SetSheetProtect>(31, u"SetSheetProtect"),
          method<&CWorksheet::AddImage>(32, u"AddImage"),
          prop<&CWorksheet::Visible, &CWorksheet::SetVisible>(33, u"Visible"),
          readOnly<&CWorksheet::Values>(34, u"Values"),
          method<&CWorksheet::RangeValues>(35, u"RangeValues"),
      });
  return table;
}

}  // namespace kelda
