// Arbitrary bytes as a workbook stream that may be encrypted: decrypted with no password, or
// with one of a few (chosen by the input's size), then read. Decryption changes nothing but
// record data after the FILEPASS: the stream keeps its size, its record headers and what comes
// before and with the FILEPASS.
#include <string_view>

#include "fuzz/workbook_io.h"
#include "kelda/biff/crypto/encrypted_records.h"
#include "kelda/biff/crypto/workbook_decryption.h"
#include "kelda/biff/version.h"

namespace {

constexpr std::u16string_view kPasswords[] = {u"", u"password", u"abc", u"11"};

// Every record header from `from` on is the same in both streams.
bool sameHeaders(std::string_view a, std::string_view b, size_t from) {
  for (size_t at = from; at <= a.size() && a.size() - at >= 4;) {
    if (a.substr(at, 4) != b.substr(at, 4)) return false;
    const size_t length = uint8_t(a[at + 2]) | uint8_t(a[at + 3]) << 8;
    at += 4 + std::min(length, a.size() - at - 4);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view stream(reinterpret_cast<const char*>(data), size);
  const int version =
      int(kelda::biff::versionFromFirstBytes(stream.substr(0, kelda::biff::kVersionProbeLength)));
  const kelda::biff::crypto::Password password(kPasswords[size % std::size(kPasswords)]);
  kelda::biff::crypto::Decryption d;
  try {
    d = kelda::biff::crypto::decryptWorkbook(stream, version, &password);
  } catch (const kelda::Error& e) {
    if (!*e.what()) std::abort();
    return 0;
  }
  if (d.outcome == kelda::biff::crypto::Unlock::Decrypted) {
    const auto filePass = kelda::biff::crypto::findFilePass({data, size});
    if (!filePass || d.plain.size() != size) std::abort();
    if (std::string_view(d.plain).substr(0, filePass->end) != stream.substr(0, filePass->end))
      std::abort();
    if (!sameHeaders(stream, d.plain, filePass->end)) std::abort();
  } else if (!d.plain.empty()) {
    std::abort();
  }
  auto ctl = kelda::make<kelda::CKeldaCtrl>();
  ctl->ResetContent();
  try {
    kelda::biff::CXLSRead(ctl->workbook())
        .readBytes(std::string(stream), password.empty() ? nullptr : &password);
  } catch (const kelda::Error& e) {
    if (!*e.what()) std::abort();
  }
  return 0;
}
