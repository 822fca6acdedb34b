/*
 * Holds two optional names in one process-wide object behind a mutex. Both getters go through one
 * reader that selects the name by member pointer, and the setter replaces the pair under a single
 * lock.
 */
#include "kelda/platform/machine/registered_names.h"

#include <mutex>

namespace kelda::machine {
namespace {

struct Names {
  std::mutex mutex;
  std::optional<std::u16string> owner;
  std::optional<std::u16string> organization;
};

Names& names() {
  static Names n;
  return n;
}

std::optional<std::u16string> read(std::optional<std::u16string> Names::*which) {
  Names& n = names();
  std::lock_guard lock(n.mutex);
  const auto& value = n.*which;
  // The limit applies on reading, not on setting: 255 units are returned, 256 give nullopt.
  if (!value || value->size() > kMaxRegisteredNameLength) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::u16string> registeredOwner() {
  return read(&Names::owner);
}
std::optional<std::u16string> registeredOrganization() {
  return read(&Names::organization);
}

void setRegisteredNames(std::optional<std::u16string> owner,
                        std::optional<std::u16string> organization) {
  Names& n = names();
  std::lock_guard lock(n.mutex);
  n.owner = std::move(owner);
  n.organization = std::move(organization);
}

}  // namespace kelda::machine
