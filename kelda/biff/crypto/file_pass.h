#pragma once
// The FILEPASS record (0x002F): which encryption a workbook stream uses and what its
// password is checked against. Everything in the body is file data: every size is checked
// against the bytes there, and an unknown or damaged kind is reported as Unsupported with a
// sentence saying what was found.
//
// Bodies:
//   BIFF2-BIFF7   key (2), verifier (2)                             XOR obfuscation
//   BIFF8         type 0, key (2), verifier (2)                     XOR obfuscation
//   BIFF8         type 1, version 1.1, salt (16), encrypted verifier (16), encrypted
//                 verifier MD5 (16)                                 RC4 with MD5 keys
//   BIFF8         type 1, version 2.2/3.2/4.2, flags (4), header size (4), header
//                 (flags, size extra, algorithm, hash algorithm, key bits, provider type,
//                 2 reserved, provider name in UTF-16 to its 0), verifier (salt size 16,
//                 salt, encrypted verifier (16), hash size 20, encrypted SHA-1 (20))
//                                                                   RC4 CryptoAPI
// Bytes after what the kind needs are ignored.
//
//   FilePass fp = parseFilePass(record.data, version >= 6);
//   if (fp.kind == EncryptionKind::Unsupported) report(fp.problem);
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kelda::biff::crypto {

enum class EncryptionKind : uint8_t {
  None,          // no FILEPASS in the workbook globals
  Xor,           // XOR obfuscation (BIFF2-BIFF8)
  Rc4,           // RC4, keys from MD5 (BIFF8, version 1.1)
  Rc4CryptoApi,  // RC4 CryptoAPI, keys from SHA-1 (BIFF8, versions 2.2, 3.2, 4.2)
  Unsupported,   // another kind, or a damaged FILEPASS (problem says which)
};

struct FilePass {
  EncryptionKind kind = EncryptionKind::None;
  std::string problem;  // Unsupported: what was found

  // XOR obfuscation.
  uint16_t xorKey = 0;
  uint16_t xorVerifier = 0;

  // RC4 and RC4 CryptoAPI.
  uint16_t versionMajor = 0;
  uint16_t versionMinor = 0;
  uint32_t flags = 0;       // CryptoAPI: the encryption header's flags
  uint32_t keyBits = 0;     // RC4: 40 (the strength of its keys); CryptoAPI: 40 to 128
  std::u16string provider;  // CryptoAPI: the cryptographic provider's name
  std::array<uint8_t, 16> salt{};
  std::array<uint8_t, 16> encryptedVerifier{};
  std::array<uint8_t, 20> encryptedVerifierHash{};  // RC4: the first 16 bytes
};

// Reads a FILEPASS body; `biff8` for a BIFF8 stream.
FilePass parseFilePass(std::span<const uint8_t> body, bool biff8);

// The kind in words, with its key size: "RC4 CryptoAPI, 128-bit key".
std::string describe(const FilePass& filePass);

}  // namespace kelda::biff::crypto
