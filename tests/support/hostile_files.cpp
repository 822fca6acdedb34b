/*
 * Builds BIFF8 workbooks that repeat or misplace records on purpose. Each generator hands
 * workbook() the sheet names, the substream order and a callback that fills one sheet. workbook()
 * builds the substreams first, measures the globals, and joins the two with BOUNDSHEET offsets for
 * that order. Nothing here merges duplicates, so a row or cell asked for twice is written twice.
 */
#include "tests/support/hostile_files.h"

#include <algorithm>
#include <functional>

#include "tests/support/record_builder.h"

namespace kelda::test {
namespace {

constexpr uint16_t kBoundSheet = 0x0085, kRow = 0x0208, kNumber = 0x0203, kMergedCells = 0x00E5,
                   kObj = 0x005D, kNote = 0x001C;

void number(RecordBuilder& r, uint16_t row, uint16_t col, double value) {
  r.begin(kNumber).u16(row).u16(col).u16(15).f64(value).end();
}

void row(RecordBuilder& r, uint16_t index) {
  r.begin(kRow).u16(index).u16(0).u16(256).u16(255).u16(0).u16(0).u32(0x000F0100).end();
}

// A workbook of sheets whose substreams `sheet(i, builder)` fills, in the order `order` gives
// (substream k holds sheet order[k]); the BOUNDSHEET of sheet i names it names[i] and gives
// its substream's offset, or 0xFFFFFFF0 for the sheets in `wrong`.
std::string workbook(const std::vector<std::u16string>& names, const std::vector<size_t>& order,
                     const std::function<void(size_t, RecordBuilder&)>& sheet,
                     const std::vector<size_t>& wrong = {}) {
  std::vector<std::string> substreams(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    RecordBuilder s;
    s.bof8(0x0010);
    sheet(i, s);
    s.eof();
    substreams[i] = s.str();
  }
  // Called twice: once with zero offsets to learn the size of the globals, then with the real
  // ones. This works because an offset takes four bytes whatever its value, so both results have
  // the same length.
  auto globals = [&](const std::vector<uint32_t>& offsets) {
    RecordBuilder g;
    g.bof8(0x0005);
    for (size_t i = 0; i < names.size(); ++i)
      g.begin(kBoundSheet).u32(offsets[i]).u8(0).u8(0).string8(names[i], true).end();
    g.eof();
    return g.str();
  };
  std::vector<uint32_t> offsets(names.size(), 0);
  uint32_t at = uint32_t(globals(offsets).size());
  // With order {2, 1, 0} and globals of G bytes, sheet 2 starts at G, sheet 1 at G plus the length
  // of sheet 2, and sheet 0 last. The order must name each sheet once, as a sheet left out would
  // keep offset 0.
  for (size_t k : order) {
    offsets[k] = at;
    at += uint32_t(substreams[k].size());
  }
  // Done after the layout, so the other sheets keep their right offsets.
  for (size_t i : wrong) offsets[i] = 0xFFFFFFF0;
  std::string out = globals(offsets);
  for (size_t k : order) out += substreams[k];
  return out;
}

std::vector<size_t> ascending(size_t n) {
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  return order;
}

}  // namespace

std::string repeatedRowRecords(size_t records, size_t cells) {
  return workbook({u"Rows"}, {0}, [&](size_t, RecordBuilder& r) {
    for (size_t i = 0; i < records; ++i) row(r, 0);
    for (size_t c = 0; c < cells; ++c) number(r, 0, uint16_t(c), double(c));
  });
}

std::string tallMergesAndAlternatingRows(size_t ranges, size_t records) {
  return workbook({u"Merges"}, {0}, [&](size_t, RecordBuilder& r) {
    for (size_t i = 0; i < records; ++i) row(r, i % 2 ? 65535 : 0);
    for (uint16_t c = 0; c < 256; ++c) {
      number(r, 0, c, c);
      number(r, 65535, c, c);
    }
    // A record takes at most 1000 ranges, 2 + 8 * 1000 = 8002 bytes, which stays below BIFF8's
    // limit of 8224 bytes of data. 1027 ranges give one record of 1000 and one of 27.
    for (size_t first = 0; first < ranges; first += 1000) {
      const size_t count = std::min<size_t>(1000, ranges - first);
      r.begin(kMergedCells).u16(uint16_t(count));
      for (size_t i = first; i < first + count; ++i)
        r.u16(1).u16(65534).u16(uint16_t(i % 256)).u16(uint16_t(i % 256));
      r.end();
    }
  });
}

std::string unmatchedNotes(size_t objects, size_t notes) {
  return workbook({u"Notes"}, {0}, [&](size_t, RecordBuilder& r) {
    for (size_t i = 0; i < objects; ++i) {
      // Common object data (a note, id i + 1), a note structure, the end.
      r.begin(kObj).u16(0x15).u16(18).u16(0x19).u16(uint16_t(i + 1)).u16(0).zeros(12);
      r.u16(0x0D).u16(22).zeros(22).u16(0).u16(0).end();
    }
    // The objects have ids 1 to `objects`, so `objects` + 1 matches none: 2000 objects give notes
    // for id 2001.
    for (size_t i = 0; i < notes; ++i)
      r.begin(kNote).u16(uint16_t(i)).u16(0).u16(0).u16(uint16_t(objects + 1)).string16(u"a").end();
  });
}

std::string manySheets(size_t sheets, size_t cellsPerSheet) {
  std::vector<std::u16string> names(sheets);
  for (size_t i = 0; i < sheets; ++i) {
    std::string n = "S" + std::to_string(i);
    names[i] = std::u16string(n.begin(), n.end());
  }
  return workbook(names, ascending(sheets), [&](size_t, RecordBuilder& r) {
    // Columns wrap at 256, so a larger count writes the same cells of row 0 again with new values.
    for (size_t c = 0; c < cellsPerSheet; ++c) number(r, 0, uint16_t(c % 256), double(c));
  });
}

std::string sheetsOutOfOrder(const std::vector<std::u16string>& names, bool wrongOffset) {
  std::vector<size_t> order = ascending(names.size());
  std::reverse(order.begin(), order.end());
  return workbook(
      names, order, [](size_t i, RecordBuilder& r) { number(r, 0, 0, double(i)); },
      wrongOffset ? std::vector<size_t>{0} : std::vector<size_t>{});
}

std::vector<HostileFile> hostileFiles() {
  return {
      {"repeated ROW records", repeatedRowRecords(20000, 256)},
      {"tall merges, alternating rows", tallMergesAndAlternatingRows(1027, 2000)},
      {"unmatched notes", unmatchedNotes(2000, 20000)},
      {"many sheets", manySheets(5000, 1)},
      {"sheets out of order", sheetsOutOfOrder({u"A", u"B", u"C"}, false)},
      {"sheets out of order, a wrong offset", sheetsOutOfOrder({u"A", u"B", u"C"}, true)},
  };
}

}  // namespace kelda::test
