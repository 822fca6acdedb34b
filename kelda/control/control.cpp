/*
 * Reads, writes and exports the one workbook a control holds, and keeps how the last operation
 * went for the caller to ask about. The automation methods Read and Write turn their Variant
 * arguments into a path, a password and options, then join the typed overloads that C++ callers
 * use. A read empties the workbook, tries BIFF and, if the bytes are refused, XML Spreadsheet
 * 2003. Reads, writes and exports replace the same diagnostics, so these describe the latest
 * operation that got as far as recording them. The dispatch table at the end makes the members
 * callable by number and name.
 */
#include "kelda/control/control.h"

#include <new>
#include <optional>

#include "kelda/biff/crypto/secret.h"
#include "kelda/biff/formula/workbook_compiler.h"
#include "kelda/biff/writer/xls_write.h"
#include "kelda/control/app.h"
#include "kelda/ids.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/automation/error.h"
#include "kelda/platform/codepage/codepage.h"
#include "kelda/xml/spreadsheet_reader.h"
#include "kelda/xml/spreadsheet_writer.h"

namespace kelda {

// Gives an empty name when the argument is missing, cannot become text or holds only blanks; Read
// and Write answer that with "no file name was given". Blanks inside the name stay: "  a b.xls "
// becomes "a b.xls".
std::u16string fileNameArgument(const automation::Variant& argument) {
  if (argument.isMissing()) return {};
  std::u16string name;
  try {
    name = automation::toString(argument.get());
  } catch (const Error&) {
    return {};
  }
  // The range from tab to carriage return takes in line feeds too, and 0x3000 is the ideographic
  // space.
  auto space = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x3000; };
  size_t first = 0, last = name.size();
  while (first < last && space(name[first])) ++first;
  while (last > first && space(name[last - 1])) --last;
  return name.substr(first, last - first);
}

namespace {

// Packs an exception into a result so that read can record it like other outcomes. The code is
// kept because Read throws it again as an Error.
biff::ReadResult failed(HRESULT code, std::string message) {
  biff::ReadResult r;
  r.outcome = biff::ReadOutcome::Failed;
  r.error = code;
  r.message = std::move(message);
  return r;
}

// The Password argument of Read and Write: none when omitted, empty, null or not convertible
// to text. The copy of the text the call received is wiped once the password holds it.
std::optional<biff::crypto::Password> passwordArgument(automation::Variant& argument) {
  VARIANT& v = argument.get();
  if (argument.isMissing() || v.vt == VT_EMPTY || v.vt == VT_NULL) return std::nullopt;
  std::optional<biff::crypto::Password> password;
  if (v.vt == VT_BSTR) {
    // The length comes from the BSTR's own prefix, so a zero character inside the password counts.
    // A null BSTR is an empty string.
    const uint32_t length = v.bstrVal ? SysStringLen(v.bstrVal) : 0;
    password.emplace(std::u16string_view(v.bstrVal ? v.bstrVal : u"", length));
    // Two bytes per UTF-16 unit: a password of eight units wipes 16 bytes. This must come after
    // emplace, which reads the text.
    biff::crypto::wipe(v.bstrVal, 2 * size_t(length));
  } else {
    std::u16string text;
    try {
      text = automation::toString(v);
    } catch (const Error&) {
      return std::nullopt;
    }
    password.emplace(text);
    biff::crypto::wipe(text.data(), 2 * text.size());
  }
  // An empty text means no password, the same as leaving the argument out.
  if (password->empty()) return std::nullopt;
  return password;
}

// The CodePage argument of Read: 0 (the process-wide page) when omitted, empty or null.
uint32_t codePageArgument(const automation::Variant& argument) {
  const VARIANT& v = argument.get();
  if (argument.isMissing() || v.vt == VT_EMPTY || v.vt == VT_NULL) return 0;
  const int32_t page = automation::toInt32(v);
  // The sign is tested first, since a negative number cast to uint32_t would look like a very
  // large page number.
  if (page != 0 && (page < 0 || !codepage::isSupported(uint32_t(page))))
    throwInvalidArg("code page " + std::to_string(page) + " is not one the reader supports");
  return uint32_t(page);
}

}  // namespace

biff::ReadResult CKeldaCtrl::read(const std::u16string& path, std::u16string_view password) {
  std::optional<biff::crypto::Password> pw;
  // An empty password means none. pw lives in this frame until the inner read returns, so the
  // pointer passed down stays valid throughout.
  if (!password.empty()) pw.emplace(password);
  return read(path, {}, pw ? &*pw : nullptr);
}

biff::ReadResult CKeldaCtrl::read(const std::u16string& path,
                                  const biff::crypto::Password* password) {
  return read(path, {}, password);
}

biff::ReadResult CKeldaCtrl::read(const std::u16string& path, const biff::ReadOptions& options,
                                  const biff::crypto::Password* password) {
  // The other read overloads end here, so outcome, error text and diagnostics are set in one
  // place. Diagnostics are replaced on failure too, and a success clears the error text.
  biff::ReadResult result = readFile(path, password, options);
  lastReadOutcome_ = result.outcome;
  lastError_ = result ? std::u16string() : path + u": " + fromUtf8(result.message);
  diagnostics_.assign(result.diagnostics);
  return result;
}

biff::ReadResult CKeldaCtrl::readFile(const std::u16string& path,
                                      const biff::crypto::Password* password,
                                      const biff::ReadOptions& options) {
  // Emptied before the file is opened, so a read that fails does not leave the previous workbook
  // in place.
  book_.ResetContent();
  book_.fileName = path;
  try {
    CXLSStream stream;
    biff::CXLSRead reader(book_);
    reader.setOptions(options);
    biff::ReadResult result = reader.read(path, stream, password);
    // Only these two outcomes mean that the bytes are not BIFF. Any other, success or failure, is
    // final and returned as it is.
    if (result.outcome != biff::ReadOutcome::NotWorkbook &&
        result.outcome != biff::ReadOutcome::UnrecognisedBof)
      return result;
    // Not a BIFF workbook: perhaps one in XML Spreadsheet 2003, read from the bytes the open
    // already holds.
    const std::string_view bytes = stream.refusedBytes();
    // Only the first 4096 bytes are examined, or fewer in a shorter file. If they do not look like
    // XML Spreadsheet, the BIFF reader's own answer stands. bytes is a view that refusedBytes
    // gave, so stream has to stay alive until readXml is done.
    if (!xml::looksLikeXmlSpreadsheet(bytes.substr(0, 4096))) return result;
    xml::XmlReadResult xmlResult = xml::readXml(bytes, book_);
    // Set again because readXml has worked on the same workbook, which must end up with this path
    // as its name.
    book_.fileName = path;
    result.diagnostics.append(std::move(xmlResult.diagnostics));
    if (!xmlResult.read) {
      // The outcome may have been UnrecognisedBof; once the file is known to be XML, that would no
      // longer fit.
      result.outcome = biff::ReadOutcome::NotWorkbook;
      result.message = "not a workbook: it is an XML Spreadsheet 2003 file that does not parse (" +
                       xmlResult.message + ")";
      return result;
    }
    // A fresh result, so the error and message of the refused BIFF attempt do not carry over. Only
    // the diagnostics do, those of the BIFF attempt first and the XML ones after them.
    biff::ReadResult read;
    read.container = XLSContainer::XmlSpreadsheet;
    read.diagnostics = std::move(result.diagnostics);
    return read;
  } catch (const Error& e) {
    return failed(e.code(), e.what());
  } catch (const std::bad_alloc&) {
    return failed(E_OUTOFMEMORY, "out of memory while reading");
  }
}

bool CKeldaCtrl::Read(const automation::Variant& fileName, automation::Variant password,
                      const automation::Variant& codePage) {
  // Both arguments are examined before the workbook is emptied, so an unsupported code page throws
  // while the old content is still there.
  const std::optional<biff::crypto::Password> pw = passwordArgument(password);
  const biff::ReadOptions options{codePageArgument(codePage)};
  book_.ResetContent();
  const std::u16string name = fileNameArgument(fileName);
  // Needed for the early return below, which does not reach read and would leave the diagnostics
  // of an earlier operation.
  diagnostics_.clear();
  if (name.empty()) {
    lastReadOutcome_ = biff::ReadOutcome::NoSuchFile;
    lastError_ = u"no file name was given";
    return false;
  }
  biff::ReadResult result = read(name, options, pw ? &*pw : nullptr);
  // Only Failed becomes an exception, with its original code. Other unsuccessful outcomes, such as
  // a file that is not a workbook, return false and are told apart by LastReadOutcome and
  // LastError.
  if (result.outcome == biff::ReadOutcome::Failed) throw Error(result.error, result.message);
  return bool(result);
}

CKeldaCtrl::CKeldaCtrl() {
  // Formulas of a new workbook are set and shown as those of a read one.
  biff::useWorkbookFormulas(book_.formulaLinks);
}
CKeldaCtrl::~CKeldaCtrl() = default;

bool CKeldaCtrl::Write(const automation::Variant& fileName, automation::Variant password) {
  const std::optional<biff::crypto::Password> pw = passwordArgument(password);
  std::u16string name = fileNameArgument(fileName);
  // Returns before the workbook is touched; the diagnostics of the last operation stay as well.
  if (name.empty()) {
    lastError_ = u"no file name was given";
    return false;
  }
  return write(name, pw ? &*pw : nullptr);
}

bool CKeldaCtrl::write(const std::u16string& path, std::u16string_view password) {
  std::optional<biff::crypto::Password> pw;
  if (!password.empty()) pw.emplace(password);
  return write(path, pw ? &*pw : nullptr);
}

bool CKeldaCtrl::write(const std::u16string& path, const biff::crypto::Password* password) {
  book_.fileName = path;
  // A workbook file needs at least one sheet. The one added here stays in the workbook after the
  // write, as does the new file name, even if the write fails.
  if (book_.worksheets.size() == 0) book_.worksheets.appendNew(u"Sheet1");
  book_.fileFormat = 7;
  CXLSWrite writer(book_);
  try {
    // Cleared first, so that a write that throws does not leave the previous write's formulas
    // here.
    writtenAsValues_ = {};
    const bool written = writer.write(toUtf8(path), password);
    diagnostics_.assign(writer.diagnostics());
    writtenAsValues_ = writer.formulasAsValues();
    // The writer's text is kept as it came, beside the UTF-16 copy in lastError_ that is made from
    // it.
    writeFailure_ = writer.error();
    lastError_ = written ? std::u16string() : fromUtf8(writeFailure_);
    return written;
  } catch (const Error& e) {
    // The error is recorded and then passed on, so the caller gets both the exception and
    // LastError. The diagnostics are not replaced on this path.
    lastError_ = path + u": " + fromUtf8(e.what());
    throw;
  }
}

int32_t CKeldaCtrl::Colors(int32_t index) const {
  return CKeldaApp::palette().slot(index);
}

void CKeldaCtrl::SetColors(int32_t index, int32_t rgb) {
  CPalette& palette = CKeldaApp::palette();
  // The index also selects an action: zero and up sets that slot, -1 starts the custom colours and
  // ignores rgb, -2 adds rgb as a custom colour, and other negative values do nothing. The palette
  // belongs to the process, so a change shows in every control.
  if (index >= 0) {
    palette.setSlot(index, rgb);
    touch();
  } else if (index == -1) {
    palette.StartCustomColors();
  } else if (index == -2) {
    palette.AddCustomColor(rgb);
  }
}

// Each export leaves in Diagnostics what it did not write, as Write does.
std::u16string CKeldaCtrl::WriteXML() {
  std::u16string text = xml::writeXmlUtf16(book_);
  diagnostics_.assign(xml::exportDiagnostics(book_));
  return text;
}

std::string CKeldaCtrl::writeXml() {
  std::string text = xml::writeXml(book_);
  diagnostics_.assign(xml::exportDiagnostics(book_));
  return text;
}

void CKeldaCtrl::writeXml(std::string& out) {
  xml::writeXml(book_, out);
  diagnostics_.assign(xml::exportDiagnostics(book_));
}

void CKeldaCtrl::writeXml(const std::function<void(std::string_view)>& sink) {
  // The sink receives the text while it is being written. The diagnostics follow only after the
  // last piece, so a sink that throws leaves the earlier ones in place.
  xml::writeXml(book_, sink);
  diagnostics_.assign(xml::exportDiagnostics(book_));
}

const automation::DispatchTable& CKeldaCtrl::dispatchTable() const {
  using namespace automation;
  using C = CKeldaCtrl;
  // Built on the first call and shared by all controls. The numbers are dispatch ids, which
  // automation clients may have stored, so an existing member must keep its number and a new one
  // needs an unused one. For Read and Write the last argument matches their parameter counts, 3
  // and 2.
  static const DispatchTable table(
      IID__DKelda, u"_DKelda",
      {
          field<&C::book_, &CXLSReadWrite::fileName, &C::touch>(1, u"FileName"),
          prop<&C::FileFormat, &C::SetFileFormat>(2, u"FileFormat"),
          field<&C::book_, &CXLSReadWrite::userName, &C::touch>(3, u"UserName"),
          field<&C::book_, &CXLSReadWrite::readOnlyRecommended, &C::touch>(4,
                                                                           u"ReadOnlyRecommended"),
          field<&C::book_, &CXLSReadWrite::dateSystem1904, &C::touch>(5, u"DateSystem1904"),
          field<&C::book_, &CXLSReadWrite::saveLinkValues, &C::touch>(6, u"SaveLinkValues"),
          field<&C::book_, &CXLSReadWrite::precisionAsDisplayed, &C::touch>(
              7, u"PrecisionAsDisplayed"),
          field<&C::book_, &CXLSReadWrite::acceptLabelsInFormulas, &C::touch>(
              8, u"AcceptLabelsInFormulas"),
          field<&C::book_, &CXLSReadWrite::displayDrawingObjects, &C::touch>(
              9, u"DisplayDrawingObjects"),
          field<&C::book_, &CXLSReadWrite::calculation, &C::touch>(10, u"Calculation"),
          field<&C::book_, &CXLSReadWrite::calculateBeforeSave, &C::touch>(11,
                                                                           u"CalculateBeforeSave"),
          field<&C::book_, &CXLSReadWrite::iteration, &C::touch>(12, u"Iteration"),
          field<&C::book_, &CXLSReadWrite::maxIterations, &C::touch>(13, u"MaxIterations"),
          field<&C::book_, &CXLSReadWrite::maxChange, &C::touch>(14, u"MaxChange"),
          field<&C::book_, &CXLSReadWrite::referenceStyle, &C::touch>(15, u"ReferenceStyle"),
          readOnly<&C::WorkbookWindow>(16, u"WorkbookWindow"),
          readOnly<&C::Worksheets>(17, u"Worksheets"),
          readOnly<&C::XFonts>(18, u"XFonts"),
          readOnly<&C::NumberFormats>(19, u"NumberFormats"),
          readOnly<&C::Styles>(20, u"Styles"),
          readOnly<&C::CellFormats>(21, u"CellFormats"),
          prop<&C::Colors, &C::SetColors>(22, u"Colors"),
          method<&C::Read>(31, u"Read", 3),
          method<&C::Write>(32, u"Write", 2),
          method<&C::WriteXML>(33, u"WriteXML"),
          method<&C::ResetContent>(34, u"ResetContent"),
          method<&C::InitContent>(35, u"InitContent"),
          method<&C::AddSSTString>(36, u"AddSSTString"),
          method<&C::GetSSTString>(37, u"GetSSTString"),
          readOnly<&C::Names>(38, u"Names"),
          readOnly<&C::LastReadOutcome>(39, u"LastReadOutcome"),
          readOnly<&C::LastError>(40, u"LastError"),
          readOnly<&C::Diagnostics>(41, u"Diagnostics"),
          method<&C::AboutBox>(DISPID_ABOUTBOX, u"AboutBox"),
      });
  return table;
}

}  // namespace kelda
