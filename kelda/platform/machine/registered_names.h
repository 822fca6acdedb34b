#pragma once
// The machine's registered owner and organisation names. Linux keeps no such names, so
// both are absent unless a process-wide setting supplies them (for tests, or for a host
// that wants them in what it exports).
//
// A name is read as into a buffer of 256 UTF-16 units with its terminator: a set name
// longer than 255 units cannot be read and is absent, as is an unset one.
#include <optional>
#include <string>

namespace kelda::machine {

inline constexpr size_t kMaxRegisteredNameLength = 255;

std::optional<std::u16string> registeredOwner();
std::optional<std::u16string> registeredOrganization();

// Sets both names process-wide; nullopt makes a name absent again.
void setRegisteredNames(std::optional<std::u16string> owner,
                        std::optional<std::u16string> organization);

}  // namespace kelda::machine
