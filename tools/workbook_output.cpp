/*
 * Sends a loaded workbook out as BIFF8, XML or CSV and ends the command with a sentence when that
 * fails. BIFF8 is written by the control itself; the other two come from produce, which hands
 * pieces to a sink, so the same code serves a file and an open stream. Files made from pieces go
 * through writeThrough, which works out whether the output file or the export was at fault. Long
 * XML exports also report their progress on standard error.
 */
#include "tools/workbook_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include "kelda/biff/writer/xls_write.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/storage/atomic_file.h"
#include "kelda/xml/spreadsheet_writer.h"
#include "tools/command.h"
#include "tools/number_text.h"
#include "tools/table_output.h"

namespace kelda::tools {
namespace {

constexpr size_t kLargeWorkbook = 1 << 20;  // cells

// Adds up the stored cells of the worksheets, to decide whether progress is worth showing.
size_t cellCount(const CXLSReadWrite& book) {
  size_t cells = 0;
  for (size_t i = 0; i < book.worksheets.size(); ++i)
    cells += book.worksheets.at(i)->cells().store().cellCount();
  return cells;
}

// The bytes an export has made, on one line rewritten in place, every few megabytes.
class ExportProgress {
 public:
  ExportProgress(const CXLSReadWrite& book, const std::string& in)
      : on_(isatty(STDERR_FILENO) && cellCount(book) >= kLargeWorkbook), in_(in) {}
  ~ExportProgress() {
    // Wipes the progress line, also when an exception ends the export, so that a message printed
    // later starts on a clean line.
    if (shown_) std::fputs("\r\033[K", stderr);
  }
  ExportProgress(const ExportProgress&) = delete;
  ExportProgress& operator=(const ExportProgress&) = delete;

  void add(size_t bytes) {
    if (!on_) return;
    bytes_ += bytes;
    // nextShown_ starts at 0, so the first piece shows a line at once; after that, one appears
    // when at least 8 MiB more have been made.
    if (bytes_ < nextShown_) return;
    nextShown_ = bytes_ + (8 << 20);
    shown_ = true;
    std::fprintf(stderr, "\r\033[K%s: %s MB written", in_.c_str(),
                 integerText(int64_t(bytes_ >> 20)).c_str());
  }

 private:
  bool on_;
  bool shown_ = false;
  size_t bytes_ = 0, nextShown_ = 0;
  std::string in_;
};

// Makes `out` from the pieces `produce` hands to its sink, through a temporary file that
// replaces `out` only when the whole output is there.
void writeThrough(
    const std::string& in, const std::string& out,
    const std::function<void(const std::function<void(std::string_view)>&)>& produce) {
  bool fileFailed = true;  // until the output is being made: creating the file failed
  try {
    storage::AtomicFile file(out);
    fileFailed = false;
    produce([&](std::string_view piece) {
      // Raised only while the file is being written. An exception from file.write is then blamed
      // on `out`, and one from making the pieces on `in`.
      fileFailed = true;
      file.write(piece);
      fileFailed = false;
    });
    // The pieces are complete, so a failure from here on concerns the file again.
    fileFailed = true;
    file.commit();
  } catch (const Failure&) {
    // A Failure already carries its final sentence and passes through without being wrapped in
    // another.
    throw;
  } catch (const std::exception& e) {
    if (fileFailed) fail(kUnwritable, out + ": the file cannot be written (" + e.what() + ")");
    fail(kUnwritable, in + ": the export stopped: " + e.what());
  }
}

}  // namespace

// `out` keeps its value when the name is unknown; outputKindOf depends on this for its default.
bool parseOutputKind(std::string_view name, OutputKind& out) {
  static constexpr std::pair<std::string_view, OutputKind> kNames[] = {
      {"xls", OutputKind::Xls}, {"xml", OutputKind::Xml}, {"csv", OutputKind::Csv}};
  for (auto [n, kind] : kNames)
    if (name == n) {
      out = kind;
      return true;
    }
  return false;
}

OutputKind outputKindOf(std::string_view path) {
  size_t dot = path.rfind('.');
  // A slash after the last dot means that the dot belongs to a directory: out.csv/book has no
  // extension and gives Xls.
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos)
    return OutputKind::Xls;
  std::string extension(path.substr(dot + 1));
  // Only A to Z are folded, independent of the locale, so .XML and .xml give the same kind.
  for (char& c : extension) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  OutputKind kind = OutputKind::Xls;
  parseOutputKind(extension, kind);
  return kind;
}

const char* outputExtension(OutputKind kind) {
  switch (kind) {
    case OutputKind::Xls:
      return ".xls";
    case OutputKind::Xml:
      return ".xml";
    case OutputKind::Csv:
      return ".csv";
  }
  return "";
}

namespace {

// The pieces of the XML Spreadsheet export or of the CSV, handed to `sink` as they are made.
void produce(CKeldaCtrl& ctl, OutputKind kind, const std::string& in,
             const std::function<void(std::string_view)>& sink) {
  const CXLSReadWrite& book = ctl.workbook();
  // Any kind other than Xml continues to the CSV code below, so Xls must be dealt with before the
  // call.
  if (kind == OutputKind::Xml) {
    ExportProgress progress(book, in);
    ctl.writeXml([&](std::string_view piece) {
      // Counted after the sink has taken the piece, so the progress line covers only what was
      // handed on.
      sink(piece);
      progress.add(piece.size());
    });
    return;
  }
  CellText text(book, CellText::Mode::Values);
  TableShape shape;
  bool headed = book.worksheets.size() > 1;
  for (size_t i = 0; i < book.worksheets.size(); ++i) {
    const CWorksheet& sheet = *book.worksheets.at(i);
    // Each heading after the first is preceded by a line end, which leaves a blank line between
    // sheets. A single sheet gets no heading, so the output is plain CSV.
    if (headed) sink(std::string(i ? "\r\n" : "") + "# " + toUtf8(sheet.Name()) + "\r\n");
    writeTable(sink, shape, sheet, text);
  }
}

}  // namespace

void writeWorkbookAs(CKeldaCtrl& ctl, OutputKind kind, const std::string& in,
                     const std::string& out) {
  if (kind != OutputKind::Xls) {
    writeThrough(in, out, [&](const auto& sink) { produce(ctl, kind, in, sink); });
    return;
  }
  // The control can report a failure in two ways, by an exception or by returning false, and each
  // gets its own sentence.
  bool written = false;
  try {
    written = ctl.write(fromUtf8(out));
  } catch (const std::exception& e) {
    fail(kUnwritable, out + ": writing stopped: " + e.what());
  }
  if (!written)
    fail(kUnwritable, out + ": the file cannot be created (" + ctl.writeFailure() + ")");
}

void writeWorkbookTo(CKeldaCtrl& ctl, OutputKind kind, const std::string& in, std::FILE* out) {
  try {
    produce(ctl, kind, in,
            [&](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), out); });
  } catch (const std::exception& e) {
    fail(kUnwritable, in + ": the export stopped: " + e.what());
  }
  if (std::fflush(out) != 0 || std::ferror(out))
    fail(kUnwritable, "standard output: cannot write (" + std::string(std::strerror(errno)) + ")");
}

std::string xmlText(CKeldaCtrl& ctl, const std::string& in) {
  std::string text;
  try {
    // Declared inside the try block, so its line is wiped before the handler prints a failure.
    ExportProgress progress(ctl.workbook(), in);
    ctl.writeXml([&](std::string_view piece) {
      text += piece;
      progress.add(piece.size());
    });
  } catch (const std::exception& e) {
    fail(kUnwritable, in + ": the export stopped: " + e.what());
  }
  return text;
}

void sayWhatIsNotWritten(const CKeldaCtrl& ctl, const std::string& in, OutputKind kind) {
  // Each kind of file leaves out what it cannot hold besides what the model does not keep.
  const std::string left = kind == OutputKind::Xml   ? xml::notWritten(ctl.workbook())
                           : kind == OutputKind::Xls ? CXLSWrite::notWritten(ctl.workbook())
                                                     : ctl.workbook().unkept.summary();
  // Prints nothing when there is nothing to report.
  if (!left.empty()) std::fprintf(stderr, "kelda: %s: not written: %s\n", in.c_str(), left.c_str());
}

}  // namespace kelda::tools
