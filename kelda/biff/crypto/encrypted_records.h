#pragma once
// Which bytes of a workbook stream are encrypted, and the walk that hands them to a cipher.
//
// The FILEPASS that counts is the one in the first substream (the workbook globals, or the
// only sheet of a BIFF2-BIFF4 file), looked for up to that substream's EOF; a FILEPASS in a
// later substream means nothing. Everything up to and including the FILEPASS record is plain.
// After it, every record header (number and length) is plain, and so is the data of
//   BOF (every version's number), FILEPASS, INTERFACEHDR (0x00E1), RRDHEAD (0x0138),
//   USREXCL (0x0194), FILELOCK (0x0195) and RRDINFO (0x0196),
// and the first 4 bytes of BOUNDSHEET (the stream position of the sheet's BOF) from BIFF5 on.
// Every other record's data is encrypted, CONTINUE records included. The offsets given to the
// cipher are stream positions, so plain bytes still move the key stream on.
//
// A record whose length runs past the stream's end is transformed as far as the stream goes.
//
//   if (auto fp = findFilePass(bytes)) transformRecords(copy, fp->end, version, cipher, false);
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "kelda/biff/crypto/record_cipher.h"

namespace kelda::biff::crypto {

struct FilePassRecord {
  size_t offset = 0;  // of its header
  size_t end = 0;     // the stream position after its data
  std::span<const uint8_t> body;
};

// The FILEPASS of the first substream, or nothing when it has none.
std::optional<FilePassRecord> findFilePass(std::span<const uint8_t> stream);

// Decrypts (or, with encrypt, encrypts) in place the encrypted bytes of the records that start
// at `from` or later. `version` is the stream's FileFormat (1 BIFF2 ... 6 BIFF8). Returns the
// number of records visited.
size_t transformRecords(std::span<uint8_t> stream, size_t from, int version, RecordCipher& cipher,
                        bool encrypt);

}  // namespace kelda::biff::crypto
