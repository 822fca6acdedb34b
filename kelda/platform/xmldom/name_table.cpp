/*
 * Checks names and gives each distinct one a small id, building its markup pieces once so that
 * they can be copied as they are.
 */
#include "kelda/platform/xmldom/name_table.h"

#include "kelda/platform/failure.h"

namespace kelda::xmldom {
namespace {

bool isNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}
bool isNameChar(char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

}  // namespace

bool NameTable::isValidName(std::string_view name) {
  if (name.empty() || !isNameStart(name[0])) return false;
  for (char c : name.substr(1))
    if (!isNameChar(c)) return false;
  return true;
}

uint32_t NameTable::intern(std::string_view name) {
  // Only valid names are ever stored, so a hit needs no second check.
  if (auto it = ids_.find(name); it != ids_.end()) return it->second;
  if (!isValidName(name)) throwInvalidArg("not an XML name: \"" + std::string(name) + "\"");
  // The id is the entry's index, so ids run from 0 without gaps and entries must never be removed
  // or reordered.
  auto id = static_cast<uint32_t>(entries_.size());
  Entry& e = entries_.emplace_back();
  e.open.append("<").append(name);
  e.close.append("</").append(name).append(">");
  e.attribute.append(" ").append(name).append("=\"");
  ids_.emplace(name, id);
  return id;
}

}  // namespace kelda::xmldom
