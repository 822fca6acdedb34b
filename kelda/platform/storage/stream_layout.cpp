#include "kelda/platform/storage/stream_layout.h"

#include <algorithm>
#include <cstring>

#include "kelda/platform/machine/pages.h"

#include "kelda/platform/storage/format.h"

namespace kelda::storage {

void StreamLayout::append(uint64_t offset, uint64_t length) {
  if (length == 0) return;
  if (!runs_.empty() && runs_.back().offset + runs_.back().length == offset) {
    runs_.back().length += length;
  } else {
    runs_.push_back({offset, length});
  }
  size_ += length;
}

void StreamLayout::truncate(uint64_t size) {
  while (size_ > size) {
    Run& last = runs_.back();
    uint64_t excess = std::min(size_ - size, last.length);
    last.length -= excess;
    size_ -= excess;
    if (last.length == 0) runs_.pop_back();
  }
}

std::string StreamLayout::read(std::string_view file) const {
  // Appending each run copies it once, without zero-filling the buffer first.
  std::string bytes;
  bytes.reserve(size_);
  machine::adviseHugePages(bytes.data(), size_);  // a large copy lands in fresh pages
  for (const Run& run : runs_) bytes.append(file.data() + run.offset, run.length);
  return bytes;
}

std::optional<std::string_view> StreamLayout::inPlace(std::string_view file) const {
  if (runs_.empty()) return std::string_view();
  if (runs_.size() > 1) return std::nullopt;
  return file.substr(runs_[0].offset, runs_[0].length);
}

std::optional<std::string_view> StreamLayout::gather(char* file) const {
  for (size_t i = 1; i < runs_.size(); ++i)
    if (runs_[i].offset < runs_[i - 1].offset + runs_[i - 1].length) return std::nullopt;
  // Each run moves down (to the total length of the runs before it, which lie below it)
  // and never onto a run still to be moved.
  uint64_t at = 0;
  for (const Run& run : runs_) {
    std::memmove(file + at, file + run.offset, run.length);
    at += run.length;
  }
  return std::string_view(file, size_);
}

StreamLayout layoutOfSectors(const SectorFile& file, const std::vector<uint32_t>& sectors,
                             uint64_t size) {
  StreamLayout layout;
  for (uint32_t sector : sectors) {
    if (layout.size() >= size) break;
    layout.append(file.offset(sector), file.presentBytes(sector));
  }
  layout.truncate(size);
  return layout;
}

uint32_t MiniStream::miniSectorCount() const {
  return static_cast<uint32_t>((size_ + kMiniSectorSize - 1) / kMiniSectorSize);
}

StreamLayout MiniStream::layoutOf(const std::vector<uint32_t>& miniSectors, uint64_t size) const {
  StreamLayout layout;
  const uint32_t shift = file_.sectorShift();
  for (uint32_t mini : miniSectors) {
    if (layout.size() >= size) break;
    // Mini sector m is at byte m * 64 of the mini stream; the caller's chain only holds mini
    // sectors below miniSectorCount(), so the position lies inside the mini stream's chain.
    uint64_t position = uint64_t{mini} * kMiniSectorSize;
    uint32_t sector = sectors_[position >> shift];
    uint32_t within = static_cast<uint32_t>(position & ((1u << shift) - 1));
    uint64_t length = std::min<uint64_t>(kMiniSectorSize, size_ - position);
    // A mini stream sector cut short by the end of the file holds fewer bytes.
    length = std::min<uint64_t>(
        length, file_.presentBytes(sector) > within ? file_.presentBytes(sector) - within : 0);
    layout.append(file_.offset(sector) + within, length);
  }
  layout.truncate(size);
  return layout;
}

}  // namespace kelda::storage
