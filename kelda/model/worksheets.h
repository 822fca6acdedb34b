#pragma once
// The worksheet collection: the workbook's sheets in order, with the shared
// string table that the cells of every sheet index into and the image store that
// the pictures of every sheet share. Item and Remove match a string against the
// sheet's Name; Add always appends a copy; Count can be assigned; Clear also
// empties the shared string table and drops the read pictures of the image store (its
// picture files stay); the enumerator does not clone.
#include "kelda/drawing/image_store.h"
#include "kelda/model/shared_strings.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/keyed_collection.h"

namespace kelda {

class CXLSReadWrite;

class CWorksheets final : public KeyedCollection<CWorksheets, CWorksheet> {
 public:
  CWorksheets() = default;  // free-standing (only for the collection template)
  CWorksheets(automation::Object* owner, CXLSReadWrite* workbook)
      : KeyedCollection(owner), workbook_(workbook) {}
  ~CWorksheets() override;

  // ---- automation members ----
  // Appends a copy of a worksheet (without its cells); -1 for anything else.
  int32_t Add(IDispatch* worksheet);
  // Resizes to n: new default worksheets with empty names, or the last ones destroyed.
  void SetCount(int32_t n);
  // Destroys every worksheet and empties the shared string table.
  void Clear();
  // Present on the collection by name, doing nothing and returning 0.
  int32_t SetSheetProtect(bool, const std::u16string&) { return 0; }
  int32_t AddImage(const std::u16string&, int32_t, int32_t, int32_t, int32_t) { return 0; }

  // ---- C++ API ----
  // Appends a worksheet as it is (the reader's and Write's way) and attaches it.
  CWorksheet& appendNew(std::u16string name = {});
  CSST& sharedStrings() { return sst_; }
  const CSST& sharedStrings() const { return sst_; }
  CImageStore& images() { return images_; }
  const CImageStore& images() const { return images_; }
  CXLSReadWrite* workbook() const { return workbook_; }
  void setWorkbook(CXLSReadWrite* workbook);

  const automation::DispatchTable& dispatchTable() const override;

  // Keyed-collection hooks.
  bool matchesKey(const CWorksheet& sheet, std::u16string_view name) const {
    return sheet.name_ == name;
  }
  void onRemoved(CWorksheet& sheet) { sheet.attach(nullptr, nullptr); }
  HRESULT enumClone(int32_t, IEnumVARIANT** out) override {
    *out = nullptr;
    return E_OUTOFMEMORY;
  }

 private:
  // Every sheet gets its references to the collection and the workbook.
  void attachAll();

  CImageStore images_;
  CSST sst_;
  CXLSReadWrite* workbook_ = nullptr;
};

}  // namespace kelda
