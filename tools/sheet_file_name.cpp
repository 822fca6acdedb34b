/*
 * Replaces separators and control bytes, shortens the result, then counts upwards until the name
 * is new to the caller's set, which must be shared by the calls whose names may not clash.
 */
#include "tools/sheet_file_name.h"

namespace kelda::tools {

std::string sheetFileName(std::string_view name, std::string_view extension,
                          std::set<std::string>& taken) {
  constexpr size_t kMaxBytes = 200;  // file systems allow 255; room for the suffix
  std::string safe;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    safe += (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) ? '_' : c;
  }
  if (safe.size() > kMaxBytes) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to where that
    // character starts.
    size_t cut = kMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;
    safe.resize(cut);
  }
  if (!safe.empty() && safe[0] == '.') safe[0] = '_';
  if (safe.empty()) safe = "sheet";
  std::string file = safe + std::string(extension);
  for (int n = 2; !taken.insert(file).second; ++n)
    file = safe + " (" + std::to_string(n) + ")" + std::string(extension);
  return file;
}

}  // namespace kelda::tools
