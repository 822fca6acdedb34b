/*
 * Renders the commands' tables as plain help, a roff man page and completion scripts for bash and
 * zsh, so a new command or option shows up in all of them. The public functions walk commands() or
 * one Command, append to a string and return it for the caller to print. Plain text goes through
 * split, joined and wrap; the man page and the zsh script pass table text through roff and
 * zshText, which escape what those formats treat as special. There is no shared state.
 */
#include "tools/reference.h"

#include <vector>

namespace kelda::tools {
namespace {

constexpr size_t kWidth = 80;
constexpr size_t kHelpColumn = 19;  // where an option's help starts

// Shared by the overview and the man page. 130 and 143 are the 128 + signal of onInterruption, for
// SIGINT (2) and SIGTERM (15).
constexpr const char* kExitCodes =
    "Exit codes: 0 success, 1 a wrong command line, 2 an input could not be read, 3 an output "
    "could not be written, 130 interrupted by SIGINT, 143 ended by SIGTERM (writes in flight "
    "leave the old file and no temporary one).";

// The parts are views into 'text', which must outlive them. Empty text gives one empty part, not
// none, so the paragraph functions test for empty text first.
std::vector<std::string_view> split(std::string_view text, std::string_view by) {
  std::vector<std::string_view> parts;
  while (true) {
    size_t at = text.find(by);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + by.size());
  }
}

// The words of `text` filled into lines of at most kWidth characters, each line after the
// first indented by `indent`; the first starts at column `column`.
std::string wrap(std::string_view text, size_t column, size_t indent) {
  std::string out;
  size_t at = column;
  bool lineEmpty = true;
  for (std::string_view word : split(text, " ")) {
    // Consecutive spaces give empty words, which are dropped.
    if (word.empty()) continue;
    // The 1 is the space before the word: at column 74 a word of 5 ends at 80 and fits, one of 6
    // moves down. A word longer than a line is left whole on its own line.
    if (!lineEmpty && at + 1 + word.size() > kWidth) {
      out += "\n" + std::string(indent, ' ');
      at = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++at;
    }
    out += word;
    at += word.size();
    lineEmpty = false;
  }
  return out;
}

// A paragraph of pre-broken lines as one line of words.
std::string joined(std::string_view paragraph) {
  std::string out;
  for (std::string_view line : split(paragraph, "\n")) {
    if (!out.empty()) out += ' ';
    out += line;
  }
  return out;
}

// "-o, --output OUT", "--sheet S"
std::string optionTerm(const OptionSpec& o) {
  // An alias of 0 means the option has no short form.
  std::string term = o.alias ? std::string("-") + o.alias + ", " : "";
  term += "--" + std::string(o.name);
  if (o.takesValue()) term += " " + std::string(o.valueName);
  return term;
}

void appendParagraphs(std::string& out, std::string_view text) {
  if (text.empty()) return;
  // A blank line in the table text separates paragraphs; single line breaks inside one are undone
  // and the words filled again.
  for (std::string_view paragraph : split(text, "\n\n"))
    out += "\n" + wrap(joined(paragraph), 0, 0) + "\n";
}

// ---- roff ----

std::string roff(std::string_view text) {
  std::string out;
  for (char c : text) {
    // A plain hyphen may be typeset as a typographic one; the escaped form stays a minus that can
    // be copied into a shell.
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // A line that starts with a dot or an apostrophe is a roff request; the zero-width \& prevents
  // that. Only the start of the text is checked, which is why paragraphs are joined into one line
  // and synopses passed line by line.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string roffTerm(const OptionSpec& o) {
  std::string term = o.alias ? "\\fB\\-" + std::string(1, o.alias) + "\\fR, " : "";
  term += "\\fB\\-\\-" + roff(o.name) + "\\fR";
  if (o.takesValue()) term += " \\fI" + roff(o.valueName) + "\\fR";
  return term;
}

void appendRoffParagraphs(std::string& out, std::string_view text) {
  if (text.empty()) return;
  for (std::string_view paragraph : split(text, "\n\n"))
    out += ".PP\n" + roff(joined(paragraph)) + "\n";
}

// ---- completion ----

bool completesFile(const OptionSpec& o) {
  // The choice rests on the placeholder shown in the help, so renaming it in an option table also
  // changes what the shells complete.
  std::string_view v = o.valueName ? o.valueName : "";
  return v == "FILE" || v == "IN" || v == "OUT";
}
bool completesDirectory(const OptionSpec& o) {
  return o.valueName && std::string_view(o.valueName) == "DIR";
}

std::string bashScript() {
  std::string names;
  // Separated by spaces, as compgen -W expects.
  for (const Command* c : commands()) names += (names.empty() ? "" : " ") + std::string(c->name);
  std::string out =
      "# bash completion for kelda; made by `kelda completion bash` from the command's option\n"
      "# tables.\n"
      "_kelda() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  COMPREPLY=()\n"
      "  if [[ $COMP_CWORD -eq 1 ]]; then\n"
      "    COMPREPLY=($(compgen -W \"" +
      names +
      "\" -- \"$cur\"))\n"
      "    return\n"
      "  fi\n"
      "  local options=\n"
      "  case ${COMP_WORDS[1]} in\n";
  for (const Command* c : commands()) {
    // The word before the cursor is tested first: after an option that takes a value, the script
    // completes that value and returns before it offers options or files.
    out += "    " + std::string(c->name) + ")\n      case $prev in\n";
    std::string words;
    for (const OptionSpec& o : c->options) {
      words += (words.empty() ? "" : " ") + std::string("--") + o.name;
      if (o.alias) words += std::string(" -") + o.alias;
      if (!o.takesValue()) continue;
      std::string pattern = "--" + std::string(o.name);
      if (o.alias) pattern += std::string("|-") + o.alias;
      // Fixed choices come first, then directories, then files. For any other value the ':' does
      // nothing, and COMPREPLY stays empty instead of offering file names that would be wrong.
      std::string reply =
          o.choices ? "COMPREPLY=($(compgen -W \"" + std::string(o.choices) + "\" -- \"$cur\"))"
          : completesDirectory(o) ? "COMPREPLY=($(compgen -d -- \"$cur\"))"
          : completesFile(o)      ? "COMPREPLY=($(compgen -f -- \"$cur\"))"
                                  : ":";
      out += "        " + pattern + ") " + reply + "; return ;;\n";
    }
    out += "      esac\n      options=\"" + words + "\" ;;\n";
  }
  // Reached when no value is expected: a word starting with '-' completes from the command's
  // options, any other as a file name.
  out +=
      "  esac\n"
      "  if [[ $cur == -* ]]; then\n"
      "    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      "  else\n"
      "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
      "  fi\n"
      "}\n"
      "complete -o filenames -F _kelda kelda\n";
  return out;
}

// Text inside a single-quoted zsh word, with the characters _arguments gives a meaning
// to escaped.
std::string zshText(std::string_view text) {
  std::string out;
  for (char c : text) {
    // A single quote cannot be escaped inside single quotes, so the word is closed, a quoted quote
    // added and the word reopened: kelda's becomes kelda'\''s.
    if (c == '\'')
      out += "'\\''";
    else if (c == '[' || c == ']' || c == ':' || c == '\\')
      out += std::string("\\") + c;
    else
      out += c;
  }
  return out;
}

std::string zshScript() {
  std::string out =
      "#compdef kelda\n"
      "# zsh completion for kelda; made by `kelda completion zsh` from the command's option\n"
      "# tables.\n"
      "_kelda() {\n"
      "  local -a commands\n"
      "  commands=(\n";
  // _describe splits each entry at the first unescaped colon, so a colon within a summary has to
  // be escaped.
  for (const Command* c : commands())
    out += "    '" + zshText(c->name) + ":" + zshText(c->summary) + "'\n";
  // zsh counts words from 1, so the command is word 2, where bash has index 1. The shift then
  // drops 'kelda', which makes the command $words[1] and leaves _arguments only that command's
  // line; CURRENT must go down with it.
  out +=
      "  )\n"
      "  if (( CURRENT == 2 )); then\n"
      "    _describe 'command' commands\n"
      "    return\n"
      "  fi\n"
      "  shift words\n"
      "  (( CURRENT-- ))\n"
      "  case $words[1] in\n";
  for (const Command* c : commands()) {
    out += "    " + std::string(c->name) + ")\n      _arguments -s";
    for (const OptionSpec& o : c->options) {
      std::string value;
      if (o.takesValue()) {
        std::string action = o.choices               ? "(" + std::string(o.choices) + ")"
                             : completesDirectory(o) ? "_files -/"
                             : completesFile(o)      ? "_files"
                                                     : "";
        // The form is ':message:action', with the placeholder as the message.
        value = ":" + zshText(o.valueName) + ":" + action;
      }
      std::string help = "[" + zshText(o.help) + "]";
      // '=' lets the value follow an equals sign or come as the next word; the '+' of a short form
      // lets it follow directly or as the next word.
      std::string longForm = "--" + std::string(o.name) + (o.takesValue() ? "=" : "");
      out += " \\\n        ";
      if (o.alias) {
        std::string shortForm = std::string("-") + o.alias + (o.takesValue() ? "+" : "");
        // The list in parentheses stops either form from being offered once one is used; '*'
        // allows repeats instead. The braces stay outside the quotes so that zsh expands them into
        // two specs. Alias o, name output and value OUT give '(-o
        // --output)'{-o+,--output=}'[help]:OUT:_files'.
        out += std::string(o.repeatable ? "'*'" : "'(-") +
               (o.repeatable ? "" : std::string(1, o.alias) + " --" + o.name + ")'") + "{" +
               shortForm + "," + longForm + "}'" + help + value + "'";
      } else {
        out += "'" + std::string(o.repeatable ? "*" : "") + longForm + help + value + "'";
      }
    }
    out += " \\\n        '*:file:_files' ;;\n";
  }
  out +=
      "  esac\n"
      "}\n"
      "_kelda \"$@\"\n";
  return out;
}

}  // namespace

std::string overviewHelp() {
  std::string out =
      "usage: kelda COMMAND [OPTIONS] [FILES]\n"
      "\n"
      "Reads .xls workbooks (BIFF2-BIFF8), writes BIFF8 and exports XML Spreadsheet 2003.\n"
      "\n"
      "commands:\n";
  for (const Command* c : commands()) {
    std::string name = "  " + std::string(c->name);
    // Pads to column 14 but keeps at least one space: '  info' grows from 6 to 14, while a name of
    // 13 letters starts its summary at column 16.
    name.resize(std::max(name.size() + 1, size_t(14)), ' ');
    out += name + wrap(c->summary, name.size(), 14) + "\n";
  }
  out += "\n" +
         wrap(std::string("'kelda COMMAND --help' describes a command. ") + kExitCodes, 0, 0) +
         "\n";
  return out;
}

std::string commandHelp(const Command& command) {
  std::string out;
  std::vector<std::string_view> lines = split(command.synopsis, "\n");
  // Later synopsis lines are indented by the seven characters of 'usage: '.
  for (size_t i = 0; i < lines.size(); ++i)
    out += (i == 0 ? "usage: " : "       ") + std::string(lines[i]) + "\n";
  appendParagraphs(out, command.description);
  if (!command.options.empty()) out += "\n";
  for (const OptionSpec& o : command.options) {
    std::string term = "  " + optionTerm(o);
    // The term needs a space after it before the help column. '  --json' is padded to 19, but '
    // --password-file FILE' has 22 characters, so its help starts on the next line.
    if (term.size() + 1 > kHelpColumn) {
      out += term + "\n" + std::string(kHelpColumn, ' ');
    } else {
      term.resize(kHelpColumn, ' ');
      out += term;
    }
    out += wrap(o.help, kHelpColumn, kHelpColumn) + "\n";
  }
  appendParagraphs(out, command.notes);
  return out;
}

// The fixed text here is already escaped; whatever comes from the tables must pass through roff()
// or roffTerm().
std::string manPage() {
  std::string out =
      ".TH KELDA 1 \"\" \"kelda\" \"User Commands\"\n"
      ".SH NAME\n"
      "kelda \\- read .xls workbooks, write BIFF8 and export XML Spreadsheet 2003\n"
      ".SH SYNOPSIS\n"
      ".B kelda\n"
      ".I COMMAND\n"
      "[\\fIOPTIONS\\fR] [\\fIFILES\\fR]\n"
      ".SH DESCRIPTION\n"
      "Reads .xls workbooks (BIFF2\\-BIFF8), writes BIFF8 and exports XML Spreadsheet 2003.\n"
      "Each command is described below; \\fBkelda\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR shows "
      "the same text.\n"
      ".SH COMMANDS\n";
  for (const Command* c : commands()) {
    // .nf and .fi turn filling off and on again, so the synopsis keeps its line breaks.
    out += ".SS " + roff(c->name) + "\n" + roff(c->summary) + "\n.PP\n.nf\n";
    for (std::string_view line : split(c->synopsis, "\n")) out += roff(line) + "\n";
    out += ".fi\n";
    appendRoffParagraphs(out, c->description);
    // .TP takes the next line as the tag and what follows as its indented text, so the term must
    // stay on one line.
    for (const OptionSpec& o : c->options)
      out += ".TP\n" + roffTerm(o) + "\n" + roff(o.help) + "\n";
    appendRoffParagraphs(out, c->notes);
  }
  out += ".SH EXIT STATUS\n" + roff(kExitCodes) + "\n";
  return out;
}

// The match is exact and case-sensitive; runCompletion turns the empty result into a usage error.
std::optional<std::string> completionScript(std::string_view shell) {
  if (shell == "bash") return bashScript();
  if (shell == "zsh") return zshScript();
  return std::nullopt;
}

}  // namespace kelda::tools
