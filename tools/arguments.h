#pragma once
// The command line of one subcommand: options it declares (long names, an optional
// one-letter alias, with or without a value) and the operands (file names).
//   --sheet NAME, --sheet=NAME, -o OUT; "--" ends the options.
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelda::tools {

struct OptionSpec {
  const char* name;  // without the dashes: "sheet"
  char alias;        // 'o' for -o, or 0
  bool takesValue;
};

class Arguments {
 public:
  // Parses `args` (after the subcommand's name); an unknown option or a missing
  // value ends the command with a usage failure naming the command.
  Arguments(std::string_view command, std::span<char* const> args,
            std::span<const OptionSpec> options);

  bool has(std::string_view option) const { return values_.count(std::string(option)) != 0; }
  // The value of an option, or `fallback` when it was not given (the last one wins).
  std::string value(std::string_view option, std::string fallback = {}) const;
  // The value as a whole number in [low, high]; a usage failure for anything else.
  int number(std::string_view option, int fallback, int low, int high) const;
  const std::vector<std::string>& operands() const { return operands_; }
  std::string_view command() const { return command_; }

 private:
  std::string command_;
  std::map<std::string, std::string, std::less<>> values_;
  std::vector<std::string> operands_;
};

}  // namespace kelda::tools
