/*
 * Keeps each sheet's references to its collection and workbook in step with where the sheet is
 * stored. Add, SetCount and appendNew attach what they append, and a change of workbook is passed
 * on to all sheets. The destructor clears the references, because a sheet the host still holds
 * would otherwise point at a dead collection.
 */
#include "kelda/model/worksheets.h"

#include "kelda/ids.h"

namespace kelda {

CWorksheets::~CWorksheets() {
  for (auto& sheet : items_) sheet->attach(nullptr, nullptr);
}

int32_t CWorksheets::Add(IDispatch* worksheet) {
  CWorksheet* arg = automation::objectAs<CWorksheet>(worksheet);
  if (!arg) return -1;
  // The caller's sheet is left as it is; only the stored copy is attached.
  int32_t position = append(arg->clone());
  items_.back()->attach(this, workbook_);
  return position;
}

void CWorksheets::SetCount(int32_t n) {
  if (n < 0) throwInvalidArg("the number of worksheets cannot be negative");
  while (items_.size() > size_t(n)) removeAt(items_.size() - 1);
  while (items_.size() < size_t(n)) append(make<CWorksheet>());
  attachAll();
}

void CWorksheets::Clear() {
  // Sheets go before the string table, since their cells hold indexes into it. The qualified name
  // is needed: a plain Clear() would call this method again without end.
  KeyedCollection::Clear();
  sst_.Clear();
  images_.dropHeldPictures();
}

CWorksheet& CWorksheets::appendNew(std::u16string name) {
  Ref<CWorksheet> sheet = make<CWorksheet>();
  sheet->SetName(std::move(name));
  sheet->attach(this, workbook_);
  append(sheet);
  return *sheet;
}

void CWorksheets::setWorkbook(CXLSReadWrite* workbook) {
  workbook_ = workbook;
  attachAll();
}

void CWorksheets::attachAll() {
  for (auto& sheet : items_) sheet->attach(this, workbook_);
}

const automation::DispatchTable& CWorksheets::dispatchTable() const {
  using namespace automation;
  static const DispatchTable table(
      IID_IWorksheets, u"IWorksheets",
      {
          readOnly<&CWorksheets::Item>(DISPID_VALUE, u"Item"),
          prop<&CWorksheets::Count, &CWorksheets::SetCount>(1, u"Count"),
          readOnly<&CWorksheets::_NewEnum>(DISPID_NEWENUM, u"_NewEnum"),
          hidden(method<&CWorksheets::Add>(2, u"Add")),
          hidden(method<&CWorksheets::Remove>(3, u"Remove")),
          hidden(method<&CWorksheets::Clear>(4, u"Clear")),
          hidden(method<&CWorksheets::SetSheetProtect>(31, u"SetSheetProtect")),
          hidden(method<&CWorksheets::AddImage>(32, u"AddImage")),
      });
  return table;
}

}  // namespace kelda
