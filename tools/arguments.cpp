#include "tools/arguments.h"

#include <charconv>

#include "tools/command.h"

namespace kelda::tools {

Arguments::Arguments(std::string_view command, std::span<char* const> args,
                     std::span<const OptionSpec> options)
    : command_(command) {
  auto usage = [&](const std::string& why) {
    fail(kUsage, command_ + ": " + why + " (see 'kelda " + command_ + " --help')");
  };
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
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
    if (size_t eq = name.find('='); arg[1] == '-' && eq != std::string_view::npos) {
      inlineValue = name.substr(eq + 1);
      name = name.substr(0, eq);
      hasInline = true;
    }
    const OptionSpec* option = nullptr;
    for (const OptionSpec& o : options) {
      bool matches = arg[1] == '-' ? name == o.name : (name.size() == 1 && name[0] == o.alias);
      if (matches) option = &o;
    }
    if (!option) usage("unknown option " + std::string(arg));
    std::string value;
    if (option->takesValue) {
      if (hasInline) {
        value = inlineValue;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        usage("option " + std::string(arg) + " needs a value");
      }
    } else if (hasInline) {
      usage("option --" + std::string(option->name) + " takes no value");
    }
    values_[option->name] = value;
  }
}

std::string Arguments::value(std::string_view option, std::string fallback) const {
  auto it = values_.find(option);
  return it == values_.end() ? fallback : it->second;
}

int Arguments::number(std::string_view option, int fallback, int low, int high) const {
  auto it = values_.find(option);
  if (it == values_.end()) return fallback;
  const std::string& text = it->second;
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high) {
    fail(kUsage, command_ + ": --" + std::string(option) + " " + text + " is not a number from " +
                     std::to_string(low) + " to " + std::to_string(high));
  }
  return n;
}

}  // namespace kelda::tools
