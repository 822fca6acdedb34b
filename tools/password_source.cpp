/*
 * Fetches the password text from a file or the environment, cuts it at the first line end and
 * converts it to UTF-16 for a Password. The text stays in one WipedText owned by passwordFrom,
 * whose destructor overwrites both forms on every way out, exceptions included.
 */
#include "tools/password_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kelda/biff/crypto/secret.h"
#include "kelda/platform/automation/bstr.h"
#include "tools/command.h"

namespace kelda::tools {

namespace {

constexpr const char* kVariable = "KELDA_PASSWORD";
constexpr size_t kMaxFileBytes = 4096;  // far more than any password

// Text that holds a password, wiped when it goes.
struct WipedText {
  std::string utf8;
  std::u16string units;
  ~WipedText() {
    biff::crypto::wipe(utf8.data(), utf8.size());
    biff::crypto::wipe(units.data(), 2 * units.size());
  }
};

std::optional<biff::crypto::Password> fromUtf8Text(WipedText& text) {
  // Stops at CR or LF, so files with either kind of line end work.
  const size_t end = text.utf8.find_first_of("\r\n");
  if (end != std::string::npos) {
    // resize() only shortens the string and leaves the old bytes in its buffer, out of reach of
    // the destructor, so they are wiped first.
    biff::crypto::wipe(text.utf8.data() + end, text.utf8.size() - end);
    text.utf8.resize(end);
  }
  // An empty first line or an empty variable counts as no password.
  if (text.utf8.empty()) return std::nullopt;
  text.units = fromUtf8(text.utf8);
  return biff::crypto::Password(text.units);
}

void readPasswordFile(const std::string& path, WipedText& text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) fail(kUsage, path + ": the password file cannot be read (" + std::strerror(errno) + ")");
  struct stat st {};
  if (fstat(fileno(f), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)))
    std::fprintf(stderr, "kelda: warning: %s: other users may read this password file\n",
                 path.c_str());
  text.utf8.resize(kMaxFileBytes);  // never grows: no copy is left behind
  const size_t n = std::fread(text.utf8.data(), 1, text.utf8.size(), f);
  std::fclose(f);
  biff::crypto::wipe(text.utf8.data() + n, text.utf8.size() - n);
  text.utf8.resize(n);
}

}  // namespace

std::optional<biff::crypto::Password> passwordFrom(const Arguments& args) {
  WipedText text;
  // The option wins: when it is given, the variable is not consulted, even if the file is empty.
  if (args.has(kPasswordFileOption.name)) {
    readPasswordFile(args.value(kPasswordFileOption.name), text);
  } else if (const char* value = std::getenv(kVariable)) {
    // Reserving first lets the assignment fill one buffer without reallocating.
    text.utf8.reserve(std::strlen(value) + 1);
    text.utf8 = value;
  } else {
    return std::nullopt;
  }
  return fromUtf8Text(text);
}

}  // namespace kelda::tools
