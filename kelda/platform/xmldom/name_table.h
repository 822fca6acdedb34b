#pragma once
// The element, attribute and processing-instruction names of one document, each stored
// once with the markup pieces the serializer copies around it.
//
// A name is ASCII: a letter, "_" or ":" first, then letters, digits, "-", ".", "_" or ":"
// ("ss:Workbook", "xmlns:html"). Anything else is refused with E_INVALIDARG, so that no
// name can make the document ill-formed.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelda::xmldom {

class NameTable {
 public:
  struct Entry {
    std::string open;       // "<name"
    std::string close;      // "</name>"
    std::string attribute;  // " name=\""
    std::string_view name() const { return std::string_view(open).substr(1); }
  };

  // The id of the name, adding it on first use.
  uint32_t intern(std::string_view name);
  const Entry& operator[](uint32_t id) const { return entries_[id]; }
  size_t size() const { return entries_.size(); }

  static bool isValidName(std::string_view name);

 private:
  // Looks a name up by view, without making a string of it.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<Entry> entries_;
  std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> ids_;
};

}  // namespace kelda::xmldom
