#pragma once
// What turns the encrypted bytes of a workbook stream's records into plain ones and back.
// Both methods work in place on part of one record's data: `offset` is the stream position of
// bytes[0] and `recordLength` the length of the record's whole data (XOR obfuscation starts
// its key index from the record's end; RC4 only needs the offset).
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelda::biff::crypto {

class RecordCipher {
 public:
  virtual ~RecordCipher() = default;
  virtual void decrypt(std::span<uint8_t> bytes, uint64_t offset, size_t recordLength) = 0;
  virtual void encrypt(std::span<uint8_t> bytes, uint64_t offset, size_t recordLength) = 0;
};

}  // namespace kelda::biff::crypto
