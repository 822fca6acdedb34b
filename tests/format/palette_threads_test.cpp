// Two controls on two threads share the one palette: each changes its own half of
// the slots while the other does the same, and each Color put scans all of them.
#include <thread>

#include "tests/format/format_book.h"

namespace kelda::test {
namespace {

// Writes slots [first, first + 28) through a control of its own, reads them back,
// and resolves each colour through a font's Color (a scan of every slot).
int runOnOwnControl(int32_t tag, int32_t first, int rounds) {
  Book b(false);
  auto font = create(u"Kelda.XFont.NEW");
  int mismatches = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int32_t slot = first; slot < first + 28; ++slot) {
      int32_t rgb = (tag << 20) | (round << 8) | slot;
      b.setColor(slot, rgb);
      if (b.color(slot) != rgb) ++mismatches;
      put(font.get(), u"Color", I(rgb));
      if (invoke(font.get(), u"ColorIndex").asInt() != slot + 8) ++mismatches;
      if (invoke(font.get(), u"Color").asInt() != rgb) ++mismatches;
    }
  }
  return mismatches;
}

TEST(PaletteThreads, TwoControlsChangeAndReadColoursAtOnce) {
  // Run the custom-colour cursor out, so that Color puts store nothing.
  Book b;
  b.setColor(-1, 0);
  for (int32_t i = 0; i < 56; ++i) b.setColor(-2, 0x7F0000 + i);
  int low = -1, high = -1;
  std::thread a([&] { low = runOnOwnControl(1, 0, 100); });
  std::thread c([&] { high = runOnOwnControl(2, 28, 100); });
  a.join();
  c.join();
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 0);
  // This control sees what the others stored: the palette is the process's.
  EXPECT_EQ(b.color(0), (1 << 20) | (99 << 8) | 0);
  EXPECT_EQ(b.color(55), (2 << 20) | (99 << 8) | 55);
}

}  // namespace
}  // namespace kelda::test
