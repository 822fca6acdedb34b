#pragma once
// Encrypting a finished workbook stream, record by record: a FILEPASS record goes in right
// after the first BOF, every absolute stream position stored in the stream moves by that
// record's size (BOUNDSHEET's BOF position; INDEX's DBCELL positions and its non-zero
// ibXF; EXTSST's bucket positions; DBCELL's own offsets are relative and stay), and then the
// records after the FILEPASS are encrypted as encrypted_records.h says.
//
//   std::string stream = CXLSWrite(book).buildStream();
//   encryptWithCryptoApi(stream, Password(u"secret"));   // RC4 CryptoAPI, 128-bit keys
#include <string>
#include <string_view>

#include "kelda/biff/crypto/password.h"
#include "kelda/biff/crypto/record_cipher.h"

namespace kelda::biff::crypto {

// Inserts FILEPASS with this body and encrypts with the cipher; `version` is the stream's
// FileFormat (1 BIFF2 ... 6 BIFF8). status::kInvalidArg when the stream does not start with a
// whole record, or FILEPASS does not fit in one record.
void encryptWorkbook(std::string& stream, std::string_view filePassBody, int version,
                     RecordCipher& cipher);

// A BIFF8 stream encrypted with RC4 CryptoAPI, 128-bit keys, a random salt and verifier.
void encryptWithCryptoApi(std::string& stream, const Password& password);

}  // namespace kelda::biff::crypto
