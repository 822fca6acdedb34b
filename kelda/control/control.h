#pragma once
// The control ("Kelda.KeldaCtrl.2", dispatch interface _DKelda): the front door a
// host creates. It owns one workbook for its whole life, exposes the workbook
// settings as properties and its tables as sub-objects, and offers the operations
// on the whole workbook.
//
//   auto ctl = kelda::make<kelda::CKeldaCtrl>();
//   ctl->InitContent();
//   auto sheet = kelda::make<kelda::CWorksheet>();
//   sheet->SetName(u"Data");
//   int32_t at = ctl->Worksheets()->Add(sheet.get());
//   ctl->Worksheets()->at(at)->cells().add({15, 0, 0, kelda::xlCellTypeFloat,
//                                            kelda::automation::Variant::fromDouble(1.5)});
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/writer/formulas_as_values.h"
#include "kelda/control/diagnostic_list.h"
#include "kelda/model/workbook.h"
#include "kelda/platform/automation/field.h"
#include "kelda/platform/automation/object_safety.h"

namespace kelda {

// The file name argument of Read and Write: empty when omitted or not convertible
// to a string, otherwise the text with white space removed from both ends.
std::u16string fileNameArgument(const automation::Variant& argument);

class CKeldaCtrl final : public automation::SafeObject {
 private:
  void touch() { modified_ = true; }
  biff::ReadResult readFile(const std::u16string& path, const biff::crypto::Password* password,
                            const biff::ReadOptions& options);

  CXLSReadWrite book_{this};
  bool modified_ = false;
  std::string writeFailure_;  // why the last write returned false
  biff::FormulasAsValues writtenAsValues_;
  biff::ReadOutcome lastReadOutcome_ = biff::ReadOutcome::Read;
  std::u16string lastError_;
  CDiagnosticList diagnostics_{this};

 public:
  CKeldaCtrl();
  ~CKeldaCtrl() override;

  // ---- settings (DISPIDs 1 to 15); assigning any of them marks the control modified ----
  KELDA_FIELD(FileName, book_.fileName, touch());
  uint8_t FileFormat() const { return uint8_t(book_.fileFormat); }
  void SetFileFormat(uint8_t v) {
    book_.fileFormat = v;
    touch();
  }
  KELDA_FIELD(UserName, book_.userName, touch());
  KELDA_FIELD(ReadOnlyRecommended, book_.readOnlyRecommended, touch());
  KELDA_FIELD(DateSystem1904, book_.dateSystem1904, touch());
  KELDA_FIELD(SaveLinkValues, book_.saveLinkValues, touch());
  KELDA_FIELD(PrecisionAsDisplayed, book_.precisionAsDisplayed, touch());
  KELDA_FIELD(AcceptLabelsInFormulas, book_.acceptLabelsInFormulas, touch());
  KELDA_FIELD(DisplayDrawingObjects, book_.displayDrawingObjects, touch());
  KELDA_FIELD(Calculation, book_.calculation, touch());
  KELDA_FIELD(CalculateBeforeSave, book_.calculateBeforeSave, touch());
  KELDA_FIELD(Iteration, book_.iteration, touch());
  KELDA_FIELD(MaxIterations, book_.maxIterations, touch());
  KELDA_FIELD(MaxChange, book_.maxChange, touch());
  KELDA_FIELD(ReferenceStyle, book_.referenceStyle, touch());

  // ---- tables ----
  CWorkbookWindow* WorkbookWindow() { return &book_.window; }
  CWorksheets* Worksheets() { return &book_.worksheets; }
  CXFonts* XFonts() { return &book_.fonts; }
  CNumberFormats* NumberFormats() { return &book_.numberFormats; }
  CStyles* Styles() { return &book_.styles; }
  CXFormats* CellFormats() { return &book_.cellFormats; }
  // The defined names read from the file (in file order), with their formulas as text.
  CNames* Names() { return &book_.names; }

  // ---- what the last Read or Write says (additions, DISPIDs 40 and 41) ----
  // The one-sentence reason the last Read or Write failed, naming the file; empty after one
  // that succeeded.
  const std::u16string& LastError() const { return lastError_; }
  // The diagnostics of the last Read (what it met and went past) or Write (what the file read
  // held that is not written), replaced by each.
  CDiagnosticList* Diagnostics() { return &diagnostics_; }

  // ---- the process palette ----
  // The colour of slot 0 to 55 (palette index + 8); 0 for any other index.
  int32_t Colors(int32_t index) const;
  // Index 0 to 55 stores the colour (56 and above store nothing), both marking the
  // control modified; -1 starts the custom colours at slot 55 (the value is not
  // used); -2 adds the value as a custom colour; other negative indices do nothing.
  void SetColors(int32_t index, int32_t rgb);

  // ---- operations ----
  // DISPID 31: empties the workbook, then reads the file named by the argument into
  // it. True when the file was read; false for an omitted or empty name (there is no
  // file dialog), a file that cannot be opened or recognised, or an encrypted one that
  // neither the default password nor the optional Password opens (or whose encryption
  // cannot be decrypted). An error that ends the read halfway is raised; the workbook
  // keeps what was read. The password is not kept: the copy the call received is wiped.
  // The optional CodePage (an addition) is the page of 8-bit text in a BIFF2-BIFF7 file
  // without a CODEPAGE record, for this read only; omitted, empty or 0 takes the process-wide
  // page, and a page the reader does not support raises E_INVALIDARG.
  bool Read(const automation::Variant& fileName,
            automation::Variant password = automation::Variant::missing(),
            const automation::Variant& codePage = automation::Variant::missing());
  void ResetContent() { book_.ResetContent(); }
  void InitContent() { book_.InitContent(); }
  int32_t AddSSTString(const std::u16string& text) {
    return book_.worksheets.sharedStrings().Add(text);
  }
  std::u16string GetSSTString(int32_t index) const {
    return std::u16string(book_.worksheets.sharedStrings().Get(index));
  }
  // Writes the workbook as a BIFF8 file. The name is converted to a string and
  // trimmed; an omitted, unconvertible or empty name gives false (there is no file
  // dialog here). A workbook without worksheets first gets one named "Sheet1", and
  // FileFormat becomes 7. False when the file cannot be created or the target is
  // refused (read-only, a folder, a device or a FIFO; writeFailure() says why);
  // other failures reach the host as automation errors. The old file is untouched unless the
  // write succeeds.
  // A non-empty optional Password encrypts the file with RC4 CryptoAPI (128-bit keys); it
  // then opens only with that password.
  bool Write(const automation::Variant& fileName,
             automation::Variant password = automation::Variant::missing());
  // The whole workbook as XML Spreadsheet 2003 text; only the used range of each
  // worksheet is recomputed (kelda/xml/spreadsheet_writer.h).
  std::u16string WriteXML();
  // There is no about box to show here.
  void AboutBox() {}
  // DISPID 39 (an addition): why the last Read ended as it did, so that a host can tell a
  // file that needs a password from a wrong password and from encryption that cannot be
  // decrypted: 0 read, 1 no such file (or no name given), 2 not a workbook, 3 unrecognised
  // first record, 4 needs a password, 5 wrong password, 6 encryption not supported, 7 failed.
  int32_t LastReadOutcome() const { return int32_t(lastReadOutcome_); }

  // ---- C++ API ----
  // Empties the workbook, stores the path in FileName and reads the file; the
  // result says why a read failed instead of raising. An encrypted file opens with the
  // default password, else with `password` (empty: none given); the result tells a file
  // that needs a password from a wrong password and from encryption we cannot decrypt.
  //   auto r = ctl->read(u"q1.xls");
  //   if (!r) std::fprintf(stderr, "%s\n", r.message.c_str());
  biff::ReadResult read(const std::u16string& path, std::u16string_view password = {});
  biff::ReadResult read(const std::u16string& path, const biff::crypto::Password* password);
  // The same with `options` that hold for this read only (a code page for files without a
  // CODEPAGE record; the process-wide page stays the default of every other read).
  biff::ReadResult read(const std::u16string& path, const biff::ReadOptions& options,
                        const biff::crypto::Password* password = nullptr);
  CXLSReadWrite& workbook() { return book_; }
  const CXLSReadWrite& workbook() const { return book_; }
  // WriteXML's document as UTF-8, for tools that write it to a file.
  std::string writeXml();
  void writeXml(std::string& out);
  // The same text in pieces, as it is written (see xml::writeXml), for a large workbook.
  void writeXml(const std::function<void(std::string_view)>& sink);
  // Write with a path as it is given (no conversion, no trimming); a non-empty password
  // encrypts the file.
  bool write(const std::u16string& path, std::u16string_view password = {});
  bool write(const std::u16string& path, const biff::crypto::Password* password);
  // Why the last Write or write returned false (empty after one that did not).
  const std::string& writeFailure() const { return writeFailure_; }
  // The formulas the last write could not keep and wrote as their cached values, by why
  // (summary() and diagnostics() say it), and the names it wrote without their formula.
  const biff::FormulasAsValues& writtenAsValues() const { return writtenAsValues_; }
  // Whether a property was assigned through the control (the container's flag).
  bool modified() const { return modified_; }
  void setModified(bool value) { modified_ = value; }

  const automation::DispatchTable& dispatchTable() const override;
};

}  // namespace kelda
