// `kelda sheets FILE`: the sheets of a workbook, one a line, or as JSON.
#include <cstdio>

#include "tools/command.h"
#include "tools/json.h"
#include "tools/number_text.h"
#include "tools/password_source.h"
#include "tools/workbook_file.h"
#include "tools/workbook_summary.h"

namespace kelda::tools {
namespace {

constexpr OptionSpec kOptions[] = {
    {"json", 0, nullptr,
     "a JSON array of {\"index\", \"name\", \"kind\", \"visibility\", \"usedRange\"}"},
    kCodepageOption,
    kPasswordFileOption,
    kHelpOption};

// A BOUNDSHEET's visibility as a word.
const char* visibilityName(uint8_t visibility) {
  return visibility == 0 ? "visible" : visibility == 1 ? "hidden" : "very hidden";
}

// Builds the whole listing in memory and writes it once at the end, so a workbook that cannot be
// opened leaves nothing on standard output.
int runSheets(const Arguments& args) {
  // operands()[0] below relies on this check.
  if (args.operands().size() != 1) args.usage("give one file");
  const std::string& path = args.operands()[0];
  biff::ReadResult result;
  // Kept in a local because openWorkbook takes a plain pointer to the password, which has to stay
  // valid during the call.
  const std::optional<biff::crypto::Password> password = passwordFrom(args);
  auto ctl = openWorkbook(path, &result, password ? &*password : nullptr);
  WorkbookSummary summary = summarize(path, *ctl, result);
  std::string out = args.has("json") ? "[" : "";
  for (size_t i = 0; i < summary.sheets.size(); ++i) {
    const SheetSummary& sheet = summary.sheets[i];
    // The summary's position is used as the worksheet index, so both lists must run in the same
    // order.
    const char* visibility = visibilityName(ctl->workbook().worksheets.at(i)->visibility());
    if (args.has("json")) {
      // The comma goes before each object except the first, which leaves none after the last.
      out += std::string(i ? "," : "") + "\n  {\"index\": " + integerText(int64_t(i)) +
             ", \"name\": " + jsonString(sheet.name) +
             ", \"kind\": \"worksheet\", \"visibility\": " + jsonString(visibility) +
             ", \"usedRange\": " +
             (sheet.usedRange.empty() ? std::string("null") : jsonString(sheet.usedRange)) + "}";
    } else {
      out += integerText(int64_t(i)) + "\t" + sheet.name + "\tworksheet\t" + visibility + "\t" +
             (sheet.usedRange.empty() ? "-" : sheet.usedRange) + "\n";
    }
  }
  // Without sheets the output is "[]" on one line; otherwise the closing bracket gets its own
  // line.
  if (args.has("json")) out += summary.sheets.empty() ? "]\n" : "\n]\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Output to stdout is buffered, so a full disk or a closed pipe may show only at the flush.
  // ferror also catches an error from the fwrite above, whose return value is not looked at.
  if (std::fflush(stdout) != 0 || std::ferror(stdout))
    fail(kUnwritable, "sheets: standard output: cannot write");
  return kSuccess;
}

}  // namespace

const Command kSheetsCommand{
    "sheets",
    "the sheets of a workbook: index, name, kind, visibility, used range",
    "kelda sheets FILE [--json] [--codepage N] [--password-file FILE]",
    "Lists the sheets of FILE ('-' reads standard input), one a line: the zero-based\n"
    "index (what 'kelda cat --sheet' takes besides the name), the name, the kind, the\n"
    "visibility (visible, hidden, or very hidden: shown again only by a program) and the\n"
    "used range (A1:D20, or '-' for a sheet without cells), separated by tabs.\n"
    "\n"
    "The kind is 'worksheet': the model holds every sheet as a worksheet, so a chart\n"
    "sheet or a macro sheet is listed as one, with the cells it has.",
    kOptions,
    runSheets};

}  // namespace kelda::tools
