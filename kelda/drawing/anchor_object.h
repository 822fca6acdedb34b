#pragma once
// What a drawn annotation (a comment) keeps of its drawing object: the object id of
// the note it was read from (0 when it was not read from a BIFF8 file), and eight
// anchor words and a value that are carried but never set, so they stay 0. All of
// them take part in the owner's equality.
#include <array>
#include <cstdint>

namespace kelda {

class CAnchorObject {
 public:
  uint16_t objectId() const { return objectId_; }
  void setObjectId(uint16_t value) { objectId_ = value; }
  const std::array<uint16_t, 8>& anchorWords() const { return anchorWords_; }
  uint32_t anchorValue() const { return anchorValue_; }

  bool operator==(const CAnchorObject&) const = default;

 private:
  uint16_t objectId_ = 0;
  std::array<uint16_t, 8> anchorWords_{};
  uint32_t anchorValue_ = 0;
};

}  // namespace kelda
