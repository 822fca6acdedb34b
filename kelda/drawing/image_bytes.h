#pragma once
// A picture held in memory: the bytes of a picture read from a workbook's blip store
// and, for a metafile, the bounds and size the store gave it (a stored Windows
// metafile has lost the placeable header that told them).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kelda {

// A metafile's bounds (left, top, right, bottom, in its own units) and its size in EMUs.
struct MetafileFrame {
  std::array<int32_t, 4> bounds{};
  int32_t width = 0, height = 0;
  bool operator==(const MetafileFrame&) const = default;
};

class ImageBytes {
 public:
  explicit ImageBytes(std::string bytes, std::optional<MetafileFrame> frame = std::nullopt)
      : bytes_(std::move(bytes)), frame_(frame) {}

  uint64_t size() const { return bytes_.size(); }
  // Copies up to out.size() bytes from offset; returns how many were copied.
  size_t read(uint64_t offset, std::span<uint8_t> out) const;
  const std::string& bytes() const { return bytes_; }
  const std::optional<MetafileFrame>& frame() const { return frame_; }

 private:
  std::string bytes_;
  std::optional<MetafileFrame> frame_;
};

}  // namespace kelda
