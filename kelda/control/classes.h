#pragma once
// The creatable classes of the library: ProgID, CLSID and how to make one.
#include <cstddef>

#include "kelda/platform/automation/class_registry.h"

namespace kelda {

// Every creatable class, in a fixed order.
const automation::ClassEntry* creatableClasses(size_t& count);

// Registers the classes in the ProgID table (once; the library does it on first use).
void ensureClassesRegistered();

}  // namespace kelda
