#include "kelda/platform/storage/directory.h"

#include "kelda/platform/storage/format.h"

namespace kelda::storage {
namespace {

std::u16string decodeName(std::string_view entry, uint32_t id, std::vector<std::string>& defects) {
  uint16_t lengthInBytes = loadLe16(entry, entry_field::kNameLength);
  uint32_t units;
  if (lengthInBytes == 0) {
    units = 0;
  } else if (lengthInBytes % 2 == 0 && lengthInBytes <= 64) {
    units = lengthInBytes / 2 - 1;
  } else {
    // Take what the name field holds, up to its terminator.
    defects.push_back("directory entry " + std::to_string(id) + ": name length " +
                      std::to_string(lengthInBytes) + " (expected an even number up to 64)");
    units = 0;
    while (units < 32 && loadLe16(entry, 2 * units) != 0) ++units;
  }
  std::u16string name(units, u'\0');
  for (uint32_t i = 0; i < units; ++i) name[i] = static_cast<char16_t>(loadLe16(entry, 2 * i));
  return name;
}

std::string idName(uint32_t id) {
  return id == kNoStream ? "NOSTREAM" : std::to_string(id);
}

}  // namespace

std::vector<RawDirectoryEntry> parseDirectoryEntries(std::string_view bytes, uint16_t majorVersion,
                                                     std::vector<std::string>& defects) {
  std::vector<RawDirectoryEntry> entries(bytes.size() / kDirectoryEntrySize);
  for (uint32_t id = 0; id < entries.size(); ++id) {
    std::string_view raw = bytes.substr(uint64_t{id} * kDirectoryEntrySize, kDirectoryEntrySize);
    RawDirectoryEntry& entry = entries[id];
    entry.type = static_cast<uint8_t>(raw[entry_field::kType]);
    if (entry.type == kTypeUnused) continue;
    entry.name = decodeName(raw, id, defects);
    entry.colour = static_cast<uint8_t>(raw[entry_field::kColour]);
    entry.left = loadLe32(raw, entry_field::kLeft);
    entry.right = loadLe32(raw, entry_field::kRight);
    entry.child = loadLe32(raw, entry_field::kChild);
    entry.startSector = loadLe32(raw, entry_field::kStartSector);
    entry.size = loadLe64(raw, entry_field::kSize);
    if (majorVersion == 3) entry.size &= 0xFFFFFFFF;
  }
  return entries;
}

std::optional<std::vector<uint32_t>> childrenInTreeOrder(
    const std::vector<RawDirectoryEntry>& entries, uint32_t parent, std::string& why,
    std::vector<std::string>& defects) {
  const uint32_t count = static_cast<uint32_t>(entries.size());
  std::vector<bool> visited(count, false);
  std::vector<uint32_t> order, stack;
  visited[parent] = true;
  // Checks the link `link` named `field` of entry `from`. A child link outside the directory,
  // or any link to the entry itself, stops the walk. A sibling link outside the directory or to
  // an entry already met (a loop, or an entry shared by two parents) is dropped as a defect, so
  // the rest of the tree stays readable (fuzzed and damaged files have such links, and other
  // readers route around them too).
  enum class Step { enter, drop, fail };
  auto check = [&](uint32_t from, const char* field, uint32_t link) {
    std::string place = "directory entry " + std::to_string(from) + " names entry " + idName(link) +
                        " as its " + field;
    if (link >= count) {
      std::string outside = ", outside the " + std::to_string(count) + " entries of the directory";
      if (from == parent) {
        why = place + outside;
        return Step::fail;
      }
      defects.push_back(place + outside + "; link ignored");
      return Step::drop;
    }
    if (link == from) {
      why = place + ", itself";
      return Step::fail;
    }
    if (visited[link]) {
      defects.push_back(place + ", already met in the tree; link ignored");
      return Step::drop;
    }
    visited[link] = true;
    return Step::enter;
  };
  uint32_t from = parent;
  const char* field = "child";
  uint32_t link = entries[parent].child;
  while (link != kNoStream || !stack.empty()) {
    // Descend along left siblings, stacking each entry.
    while (link != kNoStream) {
      Step step = check(from, field, link);
      if (step == Step::fail) return std::nullopt;
      if (step == Step::drop) break;
      stack.push_back(link);
      from = link;
      field = "left sibling";
      link = entries[link].left;
    }
    if (stack.empty()) break;
    uint32_t id = stack.back();
    stack.pop_back();
    const RawDirectoryEntry& node = entries[id];
    if (node.type == kTypeStorage || node.type == kTypeStream) {
      order.push_back(id);
    } else {
      defects.push_back("directory entry " + std::to_string(id) + " in the tree of entry " +
                        std::to_string(parent) + " has type " + std::to_string(node.type) +
                        " (expected 1 or 2); skipped");
    }
    from = id;
    field = "right sibling";
    link = node.right;
  }
  auto isRed = [&](uint32_t id) { return id < count && entries[id].colour == kColourRed; };
  bool redRed = false;
  for (uint32_t id = 0; id < count && !redRed; ++id) {
    redRed = id != parent && visited[id] && isRed(id) &&
             (isRed(entries[id].left) || isRed(entries[id].right));
  }
  if (redRed) {
    defects.push_back("the tree of directory entry " + std::to_string(parent) +
                      " has a red entry with a red child");
  }
  return order;
}

}  // namespace kelda::storage
