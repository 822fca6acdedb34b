#pragma once
// Reads the Office Art records a BIFF8 workbook carries: the blip store of the drawing
// group (each picture's bytes, a compressed metafile inflated) and the picture shapes
// of a sheet drawing (blip, cell anchor, name). The bytes come from the file: every
// length is checked against the bytes there are, inflating is bounded, and what cannot
// be read is described in a problem and left out.
//
//   std::vector<art::Problem> problems;
//   auto blips = art::readBlipStore(groupBytes, problems);    // one slot per store entry
//   auto shapes = art::readPictureShapes(drawingBytes, problems);
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kelda/drawing/image_bytes.h"
#include "kelda/drawing/picture.h"
#include "kelda/drawing/picture_type.h"

namespace kelda::biff::art {

// What was found and what was done about it, as a diagnostic says them.
struct Problem {
  std::string found, done;
};

// A picture of the blip store: its type, its bytes (a metafile's inflated) and, for a
// metafile, the frame its header gives.
struct StoredBlip {
  BlipType type = msoblipJPEG;
  std::string bytes;
  std::optional<MetafileFrame> frame;
};

// The most one metafile may inflate to, and all of a drawing group's together.
struct InflateLimits {
  size_t blip = size_t(64) << 20;
  size_t group = size_t(256) << 20;
};

// One slot per entry of the group's blip store, in store order (the order a shape's
// blip number counts from 1): the picture, or nothing for an empty entry and one that
// cannot be read (a problem says why). `group` is the drawing group's whole data.
std::vector<std::optional<StoredBlip>> readBlipStore(std::span<const uint8_t> group,
                                                     std::vector<Problem>& problems,
                                                     const InflateLimits& limits = {});

// A picture shape anchored to cells: the 1-based blip store slot it shows and its
// placement (anchor and name; the store index is left 0).
struct PictureShape {
  uint32_t blip = 0;
  Picture placement;
};

// The picture shapes of a sheet drawing (the data of its drawing records, one after
// the other), in drawing order. A picture anchored inside a group shape, or without
// an anchor, is not one (a problem says so).
std::vector<PictureShape> readPictureShapes(std::span<const uint8_t> drawing,
                                            std::vector<Problem>& problems);

}  // namespace kelda::biff::art
