/*
 * Finds the FILEPASS of a workbook stream, picks the cipher for its kind and decrypts a copy of
 * the stream. openWith returns a cipher only for a password that passes the kind's check, so a
 * null pointer means "does not fit" and drives the outcome. The encryption details are filled in
 * before any password is tried, so the caller gets them on failure too.
 */
#include "kelda/biff/crypto/workbook_decryption.h"

#include <memory>
#include <optional>

#include "kelda/biff/crypto/encrypted_records.h"
#include "kelda/biff/crypto/rc4_cryptoapi.h"
#include "kelda/biff/crypto/rc4_standard.h"
#include "kelda/biff/crypto/xor_obfuscation.h"

namespace kelda::biff::crypto {

namespace {

constexpr int kBiff8 = 6;

// The cipher for the FILEPASS when the password fits it, else null.
std::unique_ptr<RecordCipher> openWith(const FilePass& fp, const Password& password) {
  switch (fp.kind) {
    case EncryptionKind::Xor:
      if (xorPasswordFits(fp, password)) return std::make_unique<XorCipher>(password);
      break;
    case EncryptionKind::Rc4:
      // The keys are checked before they move into the cipher, which then owns them.
      if (auto keys = std::make_unique<Rc4StandardKeys>(fp.salt, password); keys->fits(fp))
        return std::make_unique<BlockRc4Cipher>(std::move(keys));
      break;
    case EncryptionKind::Rc4CryptoApi:
      if (auto keys = std::make_unique<CryptoApiKeys>(fp.salt, fp.keyBits, password);
          keys->fits(fp))
        return std::make_unique<BlockRc4Cipher>(std::move(keys));
      break;
    case EncryptionKind::None:
    case EncryptionKind::Unsupported:
      break;
  }
  return nullptr;
}

uint32_t keyBitsOf(const FilePass& fp) {
  switch (fp.kind) {
    case EncryptionKind::Xor:
      return 16;
    case EncryptionKind::Rc4:
    case EncryptionKind::Rc4CryptoApi:
      return fp.keyBits;
    case EncryptionKind::None:
    case EncryptionKind::Unsupported:
      break;
  }
  return 0;
}

}  // namespace

Decryption decryptWorkbook(std::string_view stream, int version, const Password* password) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(stream.data()),
                                       stream.size());
  Decryption d;
  const std::optional<FilePassRecord> record = findFilePass(bytes);
  if (!record) return d;
  const FilePass fp = parseFilePass(record->body, version >= kBiff8);
  d.encryption.kind = fp.kind;
  d.encryption.keyBits = keyBitsOf(fp);
  d.encryption.description = describe(fp);
  if (fp.kind == EncryptionKind::Unsupported) {
    d.outcome = Unlock::Unsupported;
    return d;
  }
  // When the default password fits, the given one is never tested, so even a wrong one ends in
  // Decrypted.
  std::unique_ptr<RecordCipher> cipher = openWith(fp, Password(kDefaultPassword));
  d.encryption.opensWithDefaultPassword = cipher != nullptr;
  // An empty password counts as none, which makes a failure NeedsPassword and not WrongPassword.
  const bool given = password && !password->empty();
  if (!cipher && given) cipher = openWith(fp, *password);
  if (!cipher) {
    d.outcome = given ? Unlock::WrongPassword : Unlock::NeedsPassword;
    return d;
  }
  // The records are transformed in place, so the copy is made first and the caller's stream stays
  // unchanged. Work starts at record->end: the FILEPASS and what stands before it are not passed
  // through the cipher.
  d.plain.assign(stream);
  transformRecords({reinterpret_cast<uint8_t*>(d.plain.data()), d.plain.size()}, record->end,
                   version, *cipher, false);
  d.outcome = Unlock::Decrypted;
  return d;
}

}  // namespace kelda::biff::crypto
