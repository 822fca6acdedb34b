#pragma once
// CXLSWrite: writes a workbook as a BIFF8 file, an OLE compound file with one
// "Workbook" stream. Every record is generated from the model; nothing of a file
// that was read is passed through.
//
//   kelda::CXLSWrite writer(book);
//   bool written = writer.write("book.xls");
//
// Limits: strings that cannot be given their length field, or that would make a
// record exceed 8224 bytes (a sheet name over 255 characters, a font name over 255,
// a shared string over 65535), end the write with E_INVALIDARG naming the object;
// a user name over 54 characters is cut to 54 (WRITEACCESS has a fixed size).
// What a workbook read from a file held and the model does not keep (charts, data
// validation, a VBA project ...) is not written, nor are the comments a file cannot hold
// (off the grid, a second one on a cell); diagnostics() says so.
#include <string>

#include "kelda/biff/crypto/password.h"
#include "kelda/biff/writer/formulas_as_values.h"
#include "kelda/platform/diagnostics.h"

namespace kelda {
namespace biff {
class RecordStream;
}

class CXLSReadWrite;

class CXLSWrite {
 public:
  // The workbook must hold at least one worksheet; it is not owned.
  explicit CXLSWrite(CXLSReadWrite& book) : book_(book) {}

  // Sets the workbook's FileFormat to 7, then writes the file at `path` atomically:
  // the old file stays untouched unless the whole new one is in place. False when
  // the file cannot be created there (no such folder, no rights, a target that is
  // read-only or not a regular file; see storage::AtomicFile), with the reason in
  // error(); any later failure (a string that does not fit, the disk full) throws
  // kelda::Error. With a password (not null, not empty) the stream is encrypted with RC4
  // CryptoAPI, 128-bit keys, and is built whole in memory first.
  bool write(const std::string& path, const biff::crypto::Password* password = nullptr);
  // Why the last write returned false: a sentence naming the path and the cause.
  const std::string& error() const { return error_; }
  // What the last stream built leaves out: one warning, "not written: 2 charts, a VBA
  // project, 3 comments on a cell that has one already" (notWritten), and one for each reason
  // formulas were written as their cached values (formulasAsValues).
  const Diagnostics& diagnostics() const { return diagnostics_; }
  // The formulas the last write wrote as their cached values, by why, and the names it
  // wrote without their formula.
  const biff::FormulasAsValues& formulasAsValues() const { return lost_; }
  // What a write of `book` leaves out: the features the model does not keep, and the
  // comments or the parts of them the file cannot hold; empty when nothing is left out.
  static std::string notWritten(const CXLSReadWrite& book);

  // The workbook stream: the globals substream, then one substream per worksheet.
  // Updates each worksheet's used range.
  std::string buildStream();
  // The same stream, written into `out`, where it stays: E_INVALIDARG unless `out` is empty.
  void buildStream(biff::RecordStream& out);

 private:
  CXLSReadWrite& book_;
  std::string error_;
  Diagnostics diagnostics_;
  biff::FormulasAsValues lost_;
};

}  // namespace kelda
