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
constexpr int32_t kFail = int32_t(0x80004005);          // E_FAIL
constexpr int32_t kFileNotFound = int32_t(0x80030002);  // STG_E_FILENOTFOUND
constexpr int32_t kAccessDenied = int32_t(0x80030005);  // STG_E_ACCESSDENIED
constexpr int32_t kWriteFault = int32_t(0x8003001D);    // STG_E_WRITEFAULT
constexpr int32_t kMediumFull = int32_t(0x80030070);    // STG_E_MEDIUMFULL
}  // namespace status

// What failed, whatever the code a host is given for it.
enum class ErrorKind : uint8_t {
  Argument,  // a value a caller gave cannot be used
  Data,      // what a file holds, or what a workbook holds for a file, cannot be read or written
  File,      // the file system refused (no such file, no rights, the disk full)
  Memory,    // memory ran out
  Internal,  // a state that should not arise
};

class Error : public std::runtime_error {
 public:
  // The kind follows from the code: the storage codes are File, E_OUTOFMEMORY Memory,
  // E_UNEXPECTED Internal, any other Argument.
  Error(int32_t code, const std::string& description) : Error(kindOf(code), code, description) {}
  Error(ErrorKind kind, int32_t code, const std::string& description)
      : std::runtime_error(description), code_(code), kind_(kind) {}
  int32_t code() const { return code_; }
  ErrorKind kind() const { return kind_; }

  static constexpr ErrorKind kindOf(int32_t code) {
    if (code == status::kOutOfMemory) return ErrorKind::Memory;
    if (code == status::kUnexpected) return ErrorKind::Internal;
    if ((uint32_t(code) & 0xFFFF0000u) == 0x80030000u) return ErrorKind::File;  // STG_E_*
    return ErrorKind::Argument;
  }

 private:
  int32_t code_;
  ErrorKind kind_;
};

// Throws Error(status::kInvalidArg, description).
[[noreturn]] inline void throwInvalidArg(const std::string& description) {
  throw Error(status::kInvalidArg, description);
}

// Throws Error(ErrorKind::Data, status::kInvalidArg, description): data that cannot be read
// or written as it is (hosts see E_INVALIDARG, as for a bad argument).
[[noreturn]] inline void throwDataError(const std::string& description) {
  throw Error(ErrorKind::Data, status::kInvalidArg, description);
}

}  // namespace kelda
