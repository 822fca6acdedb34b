#pragma once
// Failures inside the system reach a host through the one exception type of the platform
// (kelda/platform/failure.h); its codes are HRESULTs.
#include <type_traits>

#include "kelda/platform/automation/com.h"
#include "kelda/platform/failure.h"

namespace kelda {

static_assert(std::is_same_v<HRESULT, int32_t>, "Error codes are HRESULTs");
static_assert(status::kInvalidArg == E_INVALIDARG && status::kOutOfMemory == E_OUTOFMEMORY &&
              status::kUnexpected == E_UNEXPECTED && status::kFail == E_FAIL &&
              status::kFileNotFound == STG_E_FILENOTFOUND &&
              status::kAccessDenied == STG_E_ACCESSDENIED &&
              status::kWriteFault == STG_E_WRITEFAULT && status::kMediumFull == STG_E_MEDIUMFULL);

}  // namespace kelda
