// `kelda info FILE...`: what each workbook file holds.
#include <cstdio>

#include "tools/command.h"
#include "tools/json.h"
#include "tools/password_source.h"
#include "tools/workbook_file.h"
#include "tools/workbook_summary.h"

namespace kelda::tools {
namespace {

// --codepage is declared here so that it is accepted, but run() in main applies it before runInfo
// starts.
constexpr OptionSpec kOptions[] = {
    {"json", 0, nullptr, "one JSON array with an object per file, an unreadable one too"},
    kCodepageOption,
    kPasswordFileOption,
    kHelpOption};

// Each file is handled on its own: a failure sets the status and the loop goes on, and a later
// success does not reset it.
int runInfo(const Arguments& args) {
  if (args.operands().empty()) fail(kUsage, "info: no file given (see 'kelda info --help')");
  bool json = args.has("json");
  // Read once for all files and before the opening bracket, so a password file that cannot be
  // opened ends the command without a partial JSON array.
  const std::optional<biff::crypto::Password> password = passwordFrom(args);
  int status = kSuccess;
  if (json) std::fputs("[", stdout);
  bool first = true;
  for (const std::string& path : args.operands()) {
    // A new control and result for each file keep the contents of one workbook out of the summary
    // of the next.
    auto ctl = make<CKeldaCtrl>();
    biff::ReadResult result;
    auto failure = readWorkbook(*ctl, path, &result, password ? &*password : nullptr);
    // A file that could not be read because it is encrypted is not counted as unreadable: it is
    // still summarized and leaves the exit status alone.
    bool encrypted = failure && failure->encrypted;
    if (failure && !encrypted) {
      // stdout is buffered; flushing it first keeps the message after the summaries already
      // printed when both streams go to one terminal.
      std::fflush(stdout);
      std::fprintf(stderr, "kelda: %s: %s\n", path.c_str(), failure->reason.c_str());
      status = kUnreadable;
      if (json) {
        // The comma goes before an element, not after it, so none trails: two files give "[", a
        // newline and object, a comma, a newline and object, then the closing bracket.
        std::printf("%s\n  {\"file\": %s, \"readable\": false, \"reason\": %s}", first ? "" : ",",
                    jsonString(path).c_str(), jsonString(failure->reason).c_str());
        first = false;
      }
      continue;
    }
    WorkbookSummary summary = summarize(path, *ctl, result);
    if (json) {
      std::printf("%s\n  %s", first ? "" : ",", summaryJson(summary).c_str());
    } else {
      // In text mode a failed file leaves 'first' set, so the first summary shown has no newline
      // before it even if earlier files failed.
      std::printf("%s%s", first ? "" : "\n", summaryText(summary).c_str());
    }
    first = false;
  }
  if (json) std::fputs(first ? "]\n" : "\n]\n", stdout);
  return status;
}

}  // namespace

const Command kInfoCommand{
    "info",
    "what a workbook file holds: container, version, sheets, cells, formats",
    "kelda info [--json] [--codepage N] [--password-file FILE] FILE...",
    "Shows, for each FILE: the container (compound document with a Workbook or Book\n"
    "stream, or a plain BIFF file), the BIFF version, whether it is encrypted (how,\n"
    "with what key size, and whether the default password opens it), the\n"
    "number of diagnostics (defects the read went past; --json lists them), the\n"
    "date system, the counts of fonts, cell formats, number formats (the built-in\n"
    "ones included) and styles, the selected sheet, and per sheet its used range,\n"
    "whether it is hidden or very hidden, its cells by kind (numbers, texts,\n"
    "booleans, errors, formulas, blanks), merged ranges, hyperlinks, comments and\n"
    "pictures. \"not kept\" counts what the file holds that is not read, and so not\n"
    "written by convert: charts, data-validation and conditional-format rules,\n"
    "autofilters, a VBA project, the workbook's protection, form controls, shapes,\n"
    "pivot tables, cached cells of external sheets, scenarios, custom views ...\n"
    "(--json: \"notKept\", a count per kind, and \"notKeptText\").",
    kOptions,
    runInfo,
    "A file that cannot be read is reported and the others are still shown; the exit\n"
    "code is then 2. With --json the unreadable file is in the array too, as\n"
    "{\"file\", \"readable\": false, \"reason\"}."};

}  // namespace kelda::tools
