/*
 * Splits a command's arguments into operands and option values, checked against the command's
 * table of options. The constructor does all the parsing and fills operands_ and values_; the
 * other methods only read the results. Unknown options and missing values are reported while
 * parsing, but ranges and choices are checked only when number or choice is called.
 */
#include "tools/arguments.h"

#include <charconv>

#include "tools/command.h"

namespace kelda::tools {

void Arguments::usage(const std::string& why) const {
  fail(kUsage, command_ + ": " + why + " (see 'kelda " + command_ + " --help')");
}

Arguments::Arguments(std::string_view command, std::span<char* const> args,
                     std::span<const OptionSpec> options)
    : command_(command), options_(options) {
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // A lone - and an empty argument are too short to be options and count as operands.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands_.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // --name, --name=value or -x.
    std::string_view name = arg.substr(arg[1] == '-' ? 2 : 1);
    std::string_view inlineValue;
    bool hasInline = false;
    // Only the long form is split at =, so --name=a=b gives the value a=b.
    if (size_t eq = name.find('='); arg[1] == '-' && eq != std::string_view::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasInline = true;
    }
    const OptionSpec* option = nullptr;
    for (const OptionSpec& o : options) {
      // A short option must be exactly one letter; -xy is not read as -x -y.
      bool matches = arg[1] == '-' ? name == o.name : (name.size() == 1 && name[0] == o.alias);
      if (matches) option = &o;
    }
    // The code below uses option without a check, so it relies on usage not returning.
    if (!option) usage("unknown option " + std::string(arg));
    std::string value;
    if (option->takesValue()) {
      if (hasInline) {
        value = inlineValue;
      } else if (i + 1 < args.size()) {
        // The next argument is taken whatever it looks like, even if it starts with a dash.
        value = args[++i];
      } else {
        usage("option " + std::string(arg) + " needs a value");
      }
    } else if (hasInline) {
      usage("option --" + std::string(option->name) + " takes no value");
    }
    auto& kept = values_[option->name];
    // Without this, a repeated option would keep its earlier values; only a repeatable one may.
    if (!option->repeatable) kept.clear();
    kept.push_back(std::move(value));
  }
}

std::string Arguments::value(std::string_view option, std::string fallback) const {
  auto it = values_.find(option);
  return it == values_.end() ? fallback : it->second.back();
}

std::vector<std::string> Arguments::values(std::string_view option) const {
  auto it = values_.find(option);
  return it == values_.end() ? std::vector<std::string>{} : it->second;
}

int Arguments::number(std::string_view option, int fallback, int low, int high) const {
  if (!has(option)) return fallback;
  const std::string text = value(option);
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The end check refuses trailing characters, as in 12x. Both limits are allowed values, and the
  // fallback is not checked against them.
  if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high) {
    fail(kUsage, command_ + ": --" + std::string(option) + " " + text + " is not a number from " +
                     std::to_string(low) + " to " + std::to_string(high));
  }
  return n;
}

// Returns the value if it is in the option's space-separated list. An option without a list
// accepts any value, and the fallback is returned unchecked.
std::string Arguments::choice(std::string_view option, std::string fallback) const {
  if (!has(option)) return fallback;
  const std::string text = value(option);
  for (const OptionSpec& o : options_) {
    if (option != o.name || !o.choices) continue;
    std::string_view choices = o.choices;
    std::vector<std::string_view> listed;
    while (!choices.empty()) {
      size_t space = choices.find(' ');
      listed.push_back(choices.substr(0, space));
      if (listed.back() == text) return text;
      choices = space == std::string_view::npos ? "" : choices.substr(space + 1);
    }
    // "csv, tsv or json"
    std::string names;
    for (size_t i = 0; i < listed.size(); ++i)
      names += (i == 0 ? "" : i + 1 == listed.size() ? " or " : ", ") + std::string(listed[i]);
    fail(kUsage, command_ + ": --" + std::string(option) + " " + text + " is not " + names);
  }
  return text;
}

}  // namespace kelda::tools
