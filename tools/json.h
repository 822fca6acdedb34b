#pragma once
// JSON text for the --json and --format json outputs.
#include <string>
#include <string_view>

namespace kelda::tools {

// A JSON string literal (quotes included) of UTF-8 text.
std::string jsonString(std::string_view utf8);

}  // namespace kelda::tools
