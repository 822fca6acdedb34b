#pragma once
// Failures raised below the automation layer: an exception carrying a status code and a
// readable sentence. The codes are HRESULT values, so the automation layer hands them to a
// host unchanged (Invoke turns the exception into DISP_E_EXCEPTION with the code in
// EXCEPINFO.scode), yet nothing here needs the COM declarations.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kelda {

// The status codes the platform raises (the same numbers as the HRESULTs of that name).
namespace status {
constexpr int32_t kInvalidArg = int32_t(0x80070057);    // E_INVALIDARG
constexpr int32_t kOutOfMemory = int32_t(0x8007000E);   // E_OUTOFMEMORY
constexpr int32_t kUnexpected = int32_t(0x8000FFFF);    // E_UNEXPECTED
constexpr int32_t kFileNotFound = int32_t(0x80030002);  // STG_E_FILENOTFOUND
constexpr int32_t kAccessDenied = int32_t(0x80030005);  // STG_E_ACCESSDENIED
constexpr int32_t kWriteFault = int32_t(0x8003001D);    // STG_E_WRITEFAULT
constexpr int32_t kMediumFull = int32_t(0x80030070);    // STG_E_MEDIUMFULL
}  // namespace status

class Error : public std::runtime_error {
 public:
  Error(int32_t code, const std::string& description)
      : std::runtime_error(description), code_(code) {}
  int32_t code() const { return code_; }

 private:
  int32_t code_;
};

// Throws Error(status::kInvalidArg, description).
[[noreturn]] inline void throwInvalidArg(const std::string& description) {
  throw Error(status::kInvalidArg, description);
}

}  // namespace kelda
