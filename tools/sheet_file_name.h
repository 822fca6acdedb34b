#pragma once
// The file name a sheet's table gets in `kelda cat --out-dir`: the sheet's name made safe
// for a file system, with the format's extension.
#include <set>
#include <string>
#include <string_view>

namespace kelda::tools {

// `name` (UTF-8) with '/', '\' and control characters as '_', a leading '.' as '_', at most
// 200 bytes (cut at a character's start), "sheet" when nothing is left; then `extension`.
// A name already in `taken` gets " (2)", " (3)" and so on before the extension; the result
// is added to `taken`.
std::string sheetFileName(std::string_view name, std::string_view extension,
                          std::set<std::string>& taken);

}  // namespace kelda::tools
