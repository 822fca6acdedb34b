#pragma once
// The colour palette: 56 entries (slot s holds palette index s + 8) of 0x00BBGGRR
// colours and the custom-colour cursor. One palette serves the whole process and
// every control in it (CPalette::process()); a mutex guards every operation, so
// controls on different threads can share it safely.
//
//   CPalette& p = CPalette::process();
//   p.StartCustomColors();                  // cursor to slot 55
//   int32_t index = p.AddCustomColorIndex(0x123456);  // 63: stored in slot 55
#include <array>
#include <cstdint>
#include <mutex>

namespace kelda {

class CPalette {
 public:
  static constexpr int32_t kSlots = 56;
  static constexpr int32_t kFirstIndex = 8;  // the palette index of slot 0
  static constexpr int32_t kLastIndex = kFirstIndex + kSlots - 1;

  // A palette with the default colours and the cursor below every slot.
  CPalette();
  CPalette(const CPalette&) = delete;
  CPalette& operator=(const CPalette&) = delete;

  // The process's palette, filled with the defaults on first use.
  static CPalette& process();
  // The colour of a palette index (8 to 63), or -1 for any other index.
  int32_t IndexToColor(int32_t index) const;
  // IndexToColor with `absent` in place of -1: what every Color property get reads.
  int32_t colorOr(int32_t index, int32_t absent) const {
    int32_t rgb = IndexToColor(index);
    return rgb == -1 ? absent : rgb;
  }
  // The first palette index from 9 to 63 whose colour is rgb; 8 when none is.
  int32_t ColorToIndex(int32_t rgb) const;
  // Stores rgb at the cursor and moves the cursor down, unless rgb already stands
  // in one of the custom slots above the cursor. With the cursor below slot 0 (no
  // free slot) nothing is stored.
  void AddCustomColor(int32_t rgb);
  // AddCustomColor then ColorToIndex, as one step: what every Color property put does.
  int32_t AddCustomColorIndex(int32_t rgb);

  // The colour of slot 0 to 55; 0 for any other slot.
  int32_t slot(int32_t slot) const;
  // Stores a colour in slot 0 to 55; any other slot is ignored.
  void setSlot(int32_t slot, int32_t rgb);
  // Puts the cursor at the top slot (55): custom colours fill downwards from there.
  void StartCustomColors();
  int32_t customCursor() const;
  // Restores the 56 default colours; the cursor is not moved.
  void loadDefaults();

 private:
  void addCustomLocked(int32_t rgb);
  int32_t colorToIndexLocked(int32_t rgb) const;

  mutable std::mutex mutex_;
  std::array<int32_t, kSlots> slots_;
  int32_t cursor_ = -1;
};

}  // namespace kelda
