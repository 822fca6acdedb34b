#pragma once
// Failures inside the system: an exception that carries an HRESULT and a readable
// description. Invoke turns it into DISP_E_EXCEPTION with the HRESULT in EXCEPINFO.scode.
#include <stdexcept>
#include <string>

#include "kelda/platform/automation/com.h"

namespace kelda {

class Error : public std::runtime_error {
 public:
  Error(HRESULT code, const std::string& description)
      : std::runtime_error(description), code_(code) {}
  HRESULT code() const { return code_; }

 private:
  HRESULT code_;
};

// Throws Error(E_INVALIDARG, description).
[[noreturn]] inline void throwInvalidArg(const std::string& description) {
  throw Error(E_INVALIDARG, description);
}

}  // namespace kelda
