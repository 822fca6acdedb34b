// `kelda convert IN... (-o OUT | --out-dir DIR) [--to xls|xml|csv] [--jobs N]`: reads each
// input and writes it again as BIFF8, XML Spreadsheet 2003 or CSV. Every file is converted in a
// child process of its own, so a file that fails (even one that brings its process down) does not
// stop the others, and controls never share the process-wide palette across threads.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kelda/biff/writer/xls_write.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/storage/compound_writer.h"
#include "tools/command.h"
#include "tools/interruption.h"
#include "tools/number_text.h"
#include "tools/password_source.h"
#include "tools/workbook_file.h"
#include "tools/workbook_output.h"

namespace kelda::tools {
namespace {

namespace fs = std::filesystem;

constexpr OptionSpec kOptions[] = {
    {"output", 'o', "OUT",
     "the file to write (one input only); - for standard output, which is written as the file "
     "is made, not all at once"},
    {"out-dir", 0, "DIR", "the folder to write into (any number of inputs)"},
    {"to", 0, "K",
     "what to write: xls (BIFF8), xml (XML Spreadsheet 2003) or csv (every sheet, each after a "
     "line '# NAME' when there are several); without it, OUT's extension decides (.xml, .csv, "
     "else xls) and --out-dir writes xls",
     "xls xml csv"},
    {"jobs", 'j', "N", "files converted at once (default: the processors, at most 8)"},
    kCodepageOption,
    kPasswordFileOption,
    kHelpOption};

// One input and where it goes. An output of "-" means standard output; plan() fills these in and
// convertOne() carries them out.
struct Job {
  std::string input;
  std::string output;
  OutputKind kind;
};

// A damaged file can give cells a cell format it does not hold, which the writer
// refuses; those cells get the default cell format (15, or 0 in a shorter table).
// Returns how many cells were changed.
size_t repairCellFormats(CXLSReadWrite& book) {
  auto formats = int32_t(book.cellFormats.size());
  // With no cell formats at all there is no valid index to fall back to, so the cells are left
  // alone.
  if (formats == 0) return 0;
  // Index 15 needs at least 16 formats. In a table of 18, a cell naming format 20 gets 15; in a
  // table of 10 it gets 0.
  int32_t fallback = formats > 15 ? 15 : 0;
  size_t repaired = 0;
  for (size_t i = 0; i < book.worksheets.size(); ++i) {
    CCellStorage& store = book.worksheets.at(i)->cells().store();
    // The places are collected first and changed after the walk, so the store is not modified
    // while forEach() goes through it.
    std::vector<CellPlace> damaged;
    store.forEach([&](const StoredCellRef& cell) {
      if (cell.formatIndex() < 0 || cell.formatIndex() >= formats) damaged.push_back(cell.place());
    });
    for (CellPlace place : damaged) store.setFormatIndex(place, fallback);
    repaired += damaged.size();
  }
  return repaired;
}

// `-o -`: the file is made in memory and copied to standard output, which cannot be
// replaced all at once as a file is.
int writeToStandardOutput(CXLSReadWrite& book, biff::FormulasAsValues& lost, std::string& why) {
  // A workbook without sheets gets an empty one before the stream is built.
  if (book.worksheets.size() == 0) book.worksheets.appendNew(u"Sheet1");
  book.fileFormat = 7;
  CXLSWrite writer(book);
  // The stream is built before formulasAsValues() is asked what was lost. It stays in a named
  // variable, as does the layout below, because the views copied to stdout own no bytes
  // themselves.
  const std::string stream = writer.buildStream();
  lost = writer.formulasAsValues();
  const storage::CompoundFilePieces pieces = storage::layOutCompoundFile(u"Workbook", stream);
  for (std::string_view piece : pieces.views())
    if (!piece.empty()) std::fwrite(piece.data(), 1, piece.size(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kSuccess;
  why = "standard output: cannot write (" + std::string(std::strerror(errno)) + ")";
  return kUnwritable;
}

// Reads and writes one file; the exit code and, on failure, the sentence to report.
int convertOne(const Job& job, const biff::crypto::Password* password, std::string& why) {
  // Runs in the child process. A failure is returned as an exit code and a sentence in `why`,
  // which start() sends to the parent; notices about a conversion that goes on are printed
  // directly to standard error.
  auto ctl = make<CKeldaCtrl>();
  if (auto failure = readWorkbook(*ctl, job.input, nullptr, password)) {
    why = job.input + ": " + failure->reason;
    return kUnreadable;
  }
  if (size_t repaired = repairCellFormats(ctl->workbook()))
    std::fprintf(stderr,
                 "kelda: %s: %s cells named a cell format the file does not hold; "
                 "they are written with the default one\n",
                 job.input.c_str(), integerText(int64_t(repaired)).c_str());
  try {
    int code = kSuccess;
    biff::FormulasAsValues lost;
    // There are three routes: BIFF8 to standard output is laid out in memory, the other kinds are
    // written to the stdout stream, and everything else goes to a named file.
    if (job.output == "-" && job.kind == OutputKind::Xls) {
      code = writeToStandardOutput(ctl->workbook(), lost, why);
    } else if (job.output == "-") {
      writeWorkbookTo(*ctl, job.kind, job.input, stdout);
    } else {
      writeWorkbookAs(*ctl, job.kind, job.input, job.output);
      lost = ctl->writtenAsValues();
    }
    if (code == kSuccess) sayWhatIsNotWritten(*ctl, job.input, job.kind);
    // What of the formulas BIFF8 could not keep is said, never dropped silently.
    if (code == kSuccess && job.kind == OutputKind::Xls && !lost.summary().empty())
      std::fprintf(stderr, "kelda: %s: written as values: %s\n", job.input.c_str(),
                   lost.summary().c_str());
    return code;
  } catch (const Failure& f) {
    why = f.message;
    return f.code;
  } catch (const std::exception& e) {
    why = job.output + ": writing stopped: " + e.what();
  }
  return kUnwritable;
}

struct Running {
  // An index into the job list of runConvert(), where the input's name is found again when the
  // child ends.
  size_t job;
  int pipe;  // the child's failure sentence
};

// Starts a child that converts `job`; its exit code is the job's result.
void start(const Job& job, const biff::crypto::Password* password, size_t index,
           std::map<pid_t, Running>& running) {
  int fds[2];
  if (pipe(fds) != 0) fail(kUnwritable, "convert: cannot create a pipe");
  // Empties the stdio buffers before the fork. Otherwise the child would hold a copy of unwritten
  // text and could print it a second time.
  std::fflush(nullptr);
  pid_t pid = forkWorker();
  if (pid < 0) fail(kUnwritable, "convert: cannot start a process");
  if (pid == 0) {
    // The child only writes to the pipe, so it gives up the reading end.
    close(fds[0]);
    std::string why;
    int code = convertOne(job, password, why);
    // A sentence shorter than the pipe's buffer, so that the child never blocks.
    why.resize(std::min(why.size(), size_t(4000)));
    if (!why.empty() && write(fds[1], why.data(), why.size()) < 0) code = kUnwritable;
    // _exit() ends the child without running the exit handlers it inherited from the parent and
    // without flushing stdio buffers.
    _exit(code);
  }
  // The parent must close its writing end, or readAll() would never see the end of the pipe. Doing
  // so before the next start() also keeps later children from inheriting it.
  close(fds[1]);
  running[pid] = {index, fds[0]};
}

// Reads until the end of the pipe and closes the descriptor, so the caller must not use it again.
// An interrupted read is repeated; any other error ends the loop with the text received so far.
std::string readAll(int fd) {
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, size_t(n));
  }
  close(fd);
  return text;
}

std::vector<Job> plan(const Arguments& args) {
  const auto& inputs = args.operands();
  if (inputs.empty()) fail(kUsage, "convert: no input given (see 'kelda convert --help')");
  // The two are equal when both or neither are given, and either case is refused.
  if (args.has("output") == args.has("out-dir"))
    fail(kUsage, "convert: give either -o OUT (one input) or --out-dir DIR");
  OutputKind kind = OutputKind::Xls;
  if (args.has("to")) parseOutputKind(args.choice("to", "xls"), kind);
  if (args.has("output")) {
    if (inputs.size() != 1) fail(kUsage, "convert: -o takes one input; use --out-dir for several");
    std::string output = args.value("output");
    // An explicit --to wins over the extension of the output name.
    return {{inputs[0], output, args.has("to") ? kind : outputKindOf(output)}};
  }
  fs::path dir = args.value("out-dir");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) fail(kUnwritable, dir.string() + ": cannot create the directory");
  std::vector<Job> jobs;
  std::set<std::string> outputs;
  for (const std::string& input : inputs) {
    // Only the folder and the last extension of the input are replaced: with --to xml,
    // in/q1.2024.xls becomes DIR/q1.2024.xml.
    std::string output =
        (dir / fs::path(input).filename().replace_extension(outputExtension(kind))).string();
    // Inputs such as a/x.xls and b/x.xls lead to the same output name. This is found while
    // planning, before any conversion starts, so neither result can overwrite the other.
    if (!outputs.insert(output).second)
      fail(kUsage, "convert: two inputs would both be written to " + output);
    jobs.push_back({input, output, kind});
  }
  return jobs;
}

// The progress line, rewritten in place on a terminal.
void showProgress(size_t done, size_t total, const std::string& current) {
  // The carriage return goes back to the start of the line and the escape sequence erases it, so a
  // short name leaves nothing of a longer one. No line end follows; other messages have to clear
  // the line first.
  std::fprintf(stderr, "\r\033[K[%s/%s] %s", integerText(int64_t(done)).c_str(),
               integerText(int64_t(total)).c_str(), current.c_str());
}

// Keeps up to `parallel` children running: it starts jobs until the limit is reached, waits for
// any one to end, records its result and fills the free place. Results therefore come in the order
// the children finish, not the order of the inputs. The password is obtained once, before the
// first fork.
int runConvert(const Arguments& args) {
  std::vector<Job> jobs = plan(args);
  const std::optional<biff::crypto::Password> password = passwordFrom(args);
  // hardware_concurrency() may return 0 when the number is unknown; that counts as one processor.
  int processors = int(std::max(1u, std::thread::hardware_concurrency()));
  // The limit of 8 applies to the default only: 16 processors give 8 jobs, 4 give 4, while --jobs
  // accepts up to 256.
  size_t parallel = size_t(args.number("jobs", std::min(processors, 8), 1, 256));
  bool progress = isatty(STDERR_FILENO) && jobs.size() > 1;
  std::map<pid_t, Running> running;
  size_t next = 0, done = 0, failed = 0;
  bool unreadable = false, unwritable = false;
  while (done < jobs.size()) {
    for (; next < jobs.size() && running.size() < parallel; ++next)
      start(jobs[next], password ? &*password : nullptr, next, running);
    int status = 0;
    pid_t pid = wait(&status);
    // An interrupted wait is simply repeated; no child has been taken off the list.
    if (pid < 0 && errno == EINTR) continue;
    if (pid < 0) fail(kUnwritable, "convert: lost track of the conversions");
    auto it = running.find(pid);
    // A child that start() did not record is not one of the conversions and is not counted.
    if (it == running.end()) continue;
    const Job& job = jobs[it->second.job];
    // The child has ended and the parent's writing end is closed, so the whole sentence is in the
    // pipe and reading it does not wait.
    std::string why = readAll(it->second.pipe);
    // `job` refers to the job list and not to this entry, so it stays valid after the erase.
    running.erase(it);
    // After wait() has returned it, the system may give this pid to another process.
    forgetWorker(pid);
    ++done;
    // A child killed by a signal has no exit code of its own. It counts as an unreadable input,
    // and the sentence is made here, replacing whatever came through the pipe.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : kUnreadable;
    if (!WIFEXITED(status))
      why = job.input + ": the conversion ended abnormally (signal " +
            integerText(WTERMSIG(status)) + ")";
    if (code != kSuccess) {
      ++failed;
      (code == kUnwritable ? unwritable : unreadable) = true;
      // Clears the progress line so that the message does not run into it; the line is drawn again
      // below.
      if (progress) std::fputs("\r\033[K", stderr);
      std::fprintf(stderr, "kelda: %s\n", why.c_str());
    }
    if (progress) showProgress(done, jobs.size(), job.input);
  }
  if (progress) std::fputs("\r\033[K", stderr);
  // Several jobs come only from --out-dir, so this summary never mixes with a file written to
  // standard output.
  if (jobs.size() > 1)
    std::printf("converted %s of %s files, %s failed\n",
                integerText(int64_t(done - failed)).c_str(),
                integerText(int64_t(jobs.size())).c_str(), integerText(int64_t(failed)).c_str());
  // An unreadable input takes precedence: if one job ends with 2 and another with 3, the command
  // returns 2.
  return unreadable ? kUnreadable : unwritable ? kUnwritable : kSuccess;
}

}  // namespace

// The fields are filled by position. The last text is `notes`, which is shown after the options
// and which a command may leave out.
const Command kConvertCommand{
    "convert",
    "read workbooks and write them again as BIFF8, XML Spreadsheet or CSV",
    "kelda convert IN -o OUT [--to xls|xml|csv]\n"
    "kelda convert IN... --out-dir DIR [--to xls|xml|csv] [--jobs N]",
    "Reads each input (BIFF2-BIFF8 or XML Spreadsheet 2003) and writes it as a BIFF8\n"
    "workbook, an XML Spreadsheet 2003 file or CSV (--to, or OUT's extension): OUT, or\n"
    "DIR/NAME.xls (.xml, .csv) for an input NAME.EXT (DIR is created when missing).\n"
    "Formulas and defined names are written to BIFF8; a formula that cannot be written\n"
    "faithfully goes out as its cached value, and one line says how many and why (\"written\n"
    "as values: ...\"). The XML Spreadsheet file keeps the formulas, CSV has the cached\n"
    "values. The BIFF8 file has no comments; the XML Spreadsheet file keeps them, but\n"
    "has no pictures. What the input holds that is not read (charts, data validation,\n"
    "conditional formats, a VBA project ...) and what the output cannot hold is said on\n"
    "one line: \"not written: 2 charts, 14 data-validation rules, a VBA project, 3\n"
    "comments\". Cells of a damaged file\n"
    "that name a cell format the file does not hold are written with the default cell\n"
    "format, and said so.",
    kOptions,
    runConvert,
    "OUT is replaced all at once: until the new file is complete the old one stays\n"
    "as it was. A symbolic link is followed and the file it ends at replaced; a\n"
    "read-only file, a folder, a device or a FIFO is refused. Interrupted (SIGINT,\n"
    "SIGTERM), the command leaves the old files and no temporary ones.\n"
    "\n"
    "A file that fails is reported and the others are still converted. Several\n"
    "inputs end with a summary line; on a terminal a progress line is shown. The exit\n"
    "code is 2 when some input could not be read, otherwise 3 when some output could\n"
    "not be written."};

}  // namespace kelda::tools
