#pragma once
// The process-wide table of creatable classes: ProgID -> CLSID -> class factory.
// It stands in for the operating system's class registration: registering puts a
// class's ProgID into the table that CLSIDFromProgID consults; the class objects
// themselves are always available through DllGetClassObject.
#include <string_view>

#include "kelda/platform/automation/com.h"

namespace kelda::automation {

// Creates a new instance of a class and returns it with one reference.
using CreateFn = IDispatch* (*)();

struct ClassEntry {
  std::u16string_view progId;
  CLSID clsid;
  CreateFn create;
};

// The class factory of an entry (a static object; its reference count is not kept).
IClassFactory* classFactory(const ClassEntry& entry);

// The number of LockServer(true) calls not yet matched by LockServer(false).
long serverLocks();

// Registers every class of the list in the ProgID table; unregistering removes them.
void registerClasses(const ClassEntry* entries, size_t count);
void unregisterClasses(const ClassEntry* entries, size_t count);

// The CLSID registered for a ProgID (exact, case-insensitive as the platform does);
// false when the ProgID is not registered.
bool lookupProgId(std::u16string_view progId, CLSID& clsid);

// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional).
bool parseGuid(std::u16string_view text, GUID& out);

}  // namespace kelda::automation
