// What the model does not keep, counted: records of features a workbook may hold that are
// passed over, each adding to the workbook's count of its kind, so that a write can say
// what it leaves out.
#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/records.h"
#include "kelda/model/workbook.h"

namespace kelda::biff {

namespace {

struct CountedRecord {
  uint16_t number;
  UnkeptFeature kind;
};

// Records that stand for one thing of their kind each.
constexpr CountedRecord kCounted[] = {
    {rec::kDv, UnkeptFeature::DataValidationRule},
    {rec::kCf, UnkeptFeature::ConditionalFormatRule},
    {rec::kCf12, UnkeptFeature::ConditionalFormatRule},
    {rec::kAutoFilterInfo, UnkeptFeature::AutoFilter},
    {rec::kSxView, UnkeptFeature::PivotTable},
    {rec::kXct, UnkeptFeature::ExternalCache},
    {rec::kScenario, UnkeptFeature::Scenario},
    {rec::kUserBView, UnkeptFeature::CustomView},
    {rec::kBitmap, UnkeptFeature::SheetBackground},
    {rec::kQsi, UnkeptFeature::WebQuery},
    {rec::kFeat11, UnkeptFeature::Table},
    {rec::kFeat12, UnkeptFeature::Table},
};

// FEAT: the kind of shared feature (after the 12-byte future-record header).
enum : uint16_t { kFeatProtection = 2, kFeatIgnoredErrors = 3 };

// OBJ object types: ftCmo's in BIFF8, the field after the object count in BIFF5-BIFF7.
enum : uint16_t {
  kObjGroup = 0x00,
  kObjLine = 0x01,
  kObjRectangle = 0x02,
  kObjOval = 0x03,
  kObjArc = 0x04,
  kObjText = 0x06,
  kObjButton = 0x07,
  kObjPicture = 0x08,
  kObjPolygon = 0x09,
  kObjCheckBox = 0x0B,
  kObjDropDown = 0x14,
  kObjOfficeArt = 0x1E,
};
// ftCmo flags: the object is a drop-down arrow Excel makes for an autofilter or a list of a
// data validation, not one a user placed.
constexpr uint16_t kObjMadeForUi = 0x0100;

}  // namespace

void onUnkept(CXLSRead& rd, const Record& r) {
  for (const CountedRecord& c : kCounted) {
    if (c.number == r.number) {
      rd.book().unkept.add(c.kind);
      return;
    }
  }
}

void onObProj(CXLSRead& rd, const Record&) {
  rd.book().unkept.note(UnkeptFeature::VbaProject);
}

void onFeat(CXLSRead& rd, const Record& r) {
  if (r.size() < 14) return;
  const uint16_t kind = r.u16(12);
  if (kind == kFeatProtection) rd.book().unkept.add(UnkeptFeature::EditableRange);
  if (kind == kFeatIgnoredErrors) rd.book().unkept.add(UnkeptFeature::IgnoredErrorRange);
}

void countObject(CXLSRead& rd, uint16_t type, uint16_t flags) {
  UnkeptFeatures& unkept = rd.book().unkept;
  switch (type) {
    case kObjGroup:
    case kObjLine:
    case kObjRectangle:
    case kObjOval:
    case kObjArc:
    case kObjText:
    case kObjPolygon:
    case kObjOfficeArt:
      unkept.add(UnkeptFeature::Shape);
      return;
    case kObjButton:
      unkept.add(UnkeptFeature::FormControl);
      return;
    case kObjPicture:  // BIFF8 pictures are read from the drawing records
      if (rd.version() < 6)
        unkept.add(UnkeptFeature::Picture);
      else
        ++rd.sheetMemory().pictureObjects;
      return;
    default:
      // Check boxes, option buttons, edit boxes, labels, dialog frames, spinners, scroll
      // bars, lists, group boxes and drop-downs. An older file's flags do not tell the
      // drop-downs Excel makes for autofilters from those a user placed: they are left out.
      if (type == kObjDropDown && rd.version() < 6) return;
      if (type >= kObjCheckBox && type <= kObjDropDown && !(flags & kObjMadeForUi))
        unkept.add(UnkeptFeature::FormControl);
      return;
  }
}

}  // namespace kelda::biff
