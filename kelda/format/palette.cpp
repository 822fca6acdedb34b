/*
 * Keeps a table of colours that turns RGB values into palette indices and back, with custom
 * colours overwriting the defaults from the top slot down. Methods that read or change the slots
 * or cursor take the mutex, while the Locked helpers expect their caller to hold it, as std::mutex
 * is not recursive. The cursor starts at -1, so custom colours are dropped until StartCustomColors
 * is called.
 */
#include "kelda/format/palette.h"

namespace kelda {
namespace {

// The BIFF8 default palette, indices 8 to 63, as 0x00BBGGRR.
constexpr std::array<int32_t, CPalette::kSlots> kDefaults = {
    0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00,  // 8-15
    0x000080, 0x008000, 0x800000, 0x008080, 0x800080, 0x808000, 0xC0C0C0, 0x808080,  // 16-23
    0xFF9999, 0x663399, 0xCCFFFF, 0xFFFFCC, 0x660066, 0x8080FF, 0xCC6600, 0xFFCCCC,  // 24-31
    0x800000, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0x800080, 0x000080, 0x808000, 0xFF0000,  // 32-39
    0xFFCC00, 0xFFFFCC, 0xCCFFCC, 0x99FFFF, 0xFFCC99, 0xCC99FF, 0xFF99CC, 0x99CCFF,  // 40-47
    0xFF6633, 0xCCCC33, 0x00CC99, 0x00CCFF, 0x0099FF, 0x0066FF, 0x996666, 0x969696,  // 48-55
    0x663300, 0x669933, 0x003300, 0x003333, 0x003399, 0x663399, 0x993333, 0x333333,  // 56-63
};

bool isSlot(int32_t slot) {
  return slot >= 0 && slot < CPalette::kSlots;
}

}  // namespace

CPalette::CPalette() : slots_(kDefaults) {}

CPalette& CPalette::process() {
  static CPalette palette;
  return palette;
}

int32_t CPalette::IndexToColor(int32_t index) const {
  if (index < kFirstIndex || index > kLastIndex) return -1;
  std::lock_guard lock(mutex_);
  return slots_[size_t(index - kFirstIndex)];
}

int32_t CPalette::ColorToIndex(int32_t rgb) const {
  std::lock_guard lock(mutex_);
  return colorToIndexLocked(rgb);
}

// The lowest match wins: 0xFF00FF stands at 14 and 33 in the defaults, and 14 is returned.
int32_t CPalette::colorToIndexLocked(int32_t rgb) const {
  // Index 8 is never tested: it is the answer when nothing matches.
  for (int32_t index = kFirstIndex + 1; index <= kLastIndex; ++index)
    if (slots_[size_t(index - kFirstIndex)] == rgb) return index;
  return kFirstIndex;
}

void CPalette::AddCustomColor(int32_t rgb) {
  std::lock_guard lock(mutex_);
  addCustomLocked(rgb);
}

int32_t CPalette::AddCustomColorIndex(int32_t rgb) {
  // One lock spans both steps, so no other thread can change the slots between the store and the
  // lookup.
  std::lock_guard lock(mutex_);
  addCustomLocked(rgb);
  return colorToIndexLocked(rgb);
}

void CPalette::addCustomLocked(int32_t rgb) {
  if (cursor_ < 0) return;
  // Only the custom colours already stored are searched, not the defaults.
  for (int32_t s = cursor_ + 1; s < kSlots; ++s)
    if (slots_[size_t(s)] == rgb) return;
  // A default colour still uses up a slot: white added first goes into slot 55, yet its lookup
  // gives index 9.
  slots_[size_t(cursor_)] = rgb;
  --cursor_;
}

int32_t CPalette::slot(int32_t slot) const {
  if (!isSlot(slot)) return 0;
  std::lock_guard lock(mutex_);
  return slots_[size_t(slot)];
}

void CPalette::setSlot(int32_t slot, int32_t rgb) {
  if (!isSlot(slot)) return;
  std::lock_guard lock(mutex_);
  slots_[size_t(slot)] = rgb;
}

void CPalette::StartCustomColors() {
  std::lock_guard lock(mutex_);
  // Earlier custom colours stay in their slots until new ones overwrite them, but the duplicate
  // search no longer sees them.
  cursor_ = kSlots - 1;
}

int32_t CPalette::customCursor() const {
  std::lock_guard lock(mutex_);
  return cursor_;
}

void CPalette::loadDefaults() {
  std::lock_guard lock(mutex_);
  slots_ = kDefaults;
}

}  // namespace kelda
