// Formatting records of the globals: FONT, FORMAT, XF, the six STYLE records and PALETTE.
#include "kelda/biff/writer/emit.h"

namespace kelda::biff {

namespace {
constexpr uint16_t kStyle = 0x0293;
}  // namespace

void writeStyles(RecordStream& out) {
  // The built-in styles every workbook carries (cell format | built-in flag, style id):
  // Percent, Normal, Currency, Currency [0], Comma, Comma [0].
  static constexpr uint16_t kStyles[6][2] = {
      {0x8010, 5}, {0x8000, 0}, {0x8011, 4}, {0x8012, 7}, {0x8013, 3}, {0x8014, 6}};
  for (const auto& style : kStyles)
    out.record(kStyle, 4, [&](RecordWriter& r) { r.u16(style[0]).u8(uint8_t(style[1])).u8(0xFF); });
}

}  // namespace kelda::biff
