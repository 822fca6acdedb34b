#pragma once
// Where a stream's bytes lie in the file: a list of byte runs, worked out once at open so that
// reading a stream is a handful of memcpy calls.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelda/platform/storage/sector_file.h"

namespace kelda::storage {

class StreamLayout {
 public:
  // Appends `length` bytes at file offset `offset`, merging with the previous run when the two
  // touch.
  void append(uint64_t offset, uint64_t length);
  // Keeps only the first `size` bytes.
  void truncate(uint64_t size);

  uint64_t size() const { return size_; }
  // The stream's bytes, copied out of `file`.
  std::string read(std::string_view file) const;
  // The stream's bytes inside `file` when they are one run (or none); nullopt otherwise.
  std::optional<std::string_view> inPlace(std::string_view file) const;
  // Moves the runs, when they lie in ascending order, together at the start of `file` and
  // gives the stream there (what was in the file before it is lost); nullopt, with `file`
  // untouched, when they do not.
  std::optional<std::string_view> gather(char* file) const;

 private:
  struct Run {
    uint64_t offset;
    uint64_t length;
  };
  std::vector<Run> runs_;
  uint64_t size_ = 0;
};

// The layout of a chain of sectors (each contributes the bytes the file holds of it), cut to
// `size` bytes.
StreamLayout layoutOfSectors(const SectorFile& file, const std::vector<uint32_t>& sectors,
                             uint64_t size);

// The mini stream: the bytes of the root entry's chain, numbered in 64-byte mini sectors.
class MiniStream {
 public:
  MiniStream() = default;
  MiniStream(const SectorFile& file, std::vector<uint32_t> sectors, uint64_t size)
      : file_(file), sectors_(std::move(sectors)), size_(size) {}
  uint32_t miniSectorCount() const;
  // The layout of a chain of mini sectors, cut to `size` bytes.
  StreamLayout layoutOf(const std::vector<uint32_t>& miniSectors, uint64_t size) const;

 private:
  SectorFile file_{{}, 9};
  std::vector<uint32_t> sectors_;
  uint64_t size_ = 0;  // bytes of the mini stream that the root entry claims and the chain holds
};

}  // namespace kelda::storage
