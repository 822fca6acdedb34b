// Two controls on two threads share the one palette: each changes and reads its
// own half of the slots while the other does the same.
#include <thread>

#include "tests/format/format_book.h"

namespace kelda::test {
namespace {

// Writes and reads back slots [first, first + 28) through a control of its own.
int runOnOwnControl(int32_t first, int rounds) {
  Book b(false);
  auto font = create(u"Kelda.XFont.NEW");
  int mismatches = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int32_t slot = first; slot < first + 28; ++slot) {
      int32_t rgb = (round << 8) | slot;
      b.setColor(slot, rgb);
      if (b.color(slot) != rgb) ++mismatches;
      put(font.get(), u"ColorIndex", I(slot + 8));
      if (invoke(font.get(), u"Color").asInt() != rgb) ++mismatches;
    }
  }
  return mismatches;
}

TEST(PaletteThreads, TwoControlsChangeAndReadColoursAtOnce) {
  int low = -1, high = -1;
  std::thread a([&] { low = runOnOwnControl(0, 200); });
  std::thread c([&] { high = runOnOwnControl(28, 200); });
  a.join();
  c.join();
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 0);
  // Each control sees the other's changes: the palette is the process's.
  Book b(false);
  EXPECT_EQ(b.color(0), (199 << 8) | 0);
  EXPECT_EQ(b.color(55), (199 << 8) | 55);
}

}  // namespace
}  // namespace kelda::test
