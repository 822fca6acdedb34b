#pragma once
// The command line of one subcommand: options it declares (long names, an optional
// one-letter alias, with or without a value) and the operands (file names).
//   --sheet NAME, --sheet=NAME, -o OUT; "--" ends the options; "-" is an operand.
// The same table gives `--help`, the man page and the shell completions.
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelda::tools {

struct OptionSpec {
  const char* name;               // without the dashes: "sheet"
  char alias;                     // 'o' for -o, or 0
  const char* valueName;          // "N", "FILE"; nullptr for an option without a value
  const char* help;               // one paragraph, wrapped where it is shown
  const char* choices = nullptr;  // the values it takes, space-separated ("csv tsv json"), or
                                  // nullptr; "FILE" or "DIR" completes a path
  bool repeatable = false;        // may be given more than once, each value kept

  bool takesValue() const { return valueName != nullptr; }
};

// Options every command that reads a workbook shares.
inline constexpr OptionSpec kCodepageOption{
    "codepage", 0, "N",
    "code page of 8-bit text in BIFF2-BIFF7 files without a CODEPAGE record (default 1252)"};
inline constexpr OptionSpec kHelpOption{"help", 'h', nullptr, "show this help"};

class Arguments {
 public:
  // Parses `args` (after the subcommand's name); an unknown option or a missing
  // value ends the command with a usage failure naming the command.
  Arguments(std::string_view command, std::span<char* const> args,
            std::span<const OptionSpec> options);

  bool has(std::string_view option) const { return values_.count(option) != 0; }
  // The value of an option, or `fallback` when it was not given (the last one wins).
  std::string value(std::string_view option, std::string fallback = {}) const;
  // Every value of a repeatable option, in the order given.
  std::vector<std::string> values(std::string_view option) const;
  // The value as a whole number in [low, high]; a usage failure for anything else.
  int number(std::string_view option, int fallback, int low, int high) const;
  // The value, which must be one of the option's choices; a usage failure otherwise.
  std::string choice(std::string_view option, std::string fallback) const;
  const std::vector<std::string>& operands() const { return operands_; }
  std::string_view command() const { return command_; }
  // Ends the command with a usage failure: "COMMAND: why (see 'kelda COMMAND --help')".
  [[noreturn]] void usage(const std::string& why) const;

 private:
  std::string command_;
  std::span<const OptionSpec> options_;
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
  std::vector<std::string> operands_;
};

}  // namespace kelda::tools
