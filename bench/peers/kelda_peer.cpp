// Kelda as a benchmark peer, beside the programs of the other readers and writers:
//   kelda_peer read FILE              reads into the model and prints the checksum line
//   kelda_peer walk FILE              opens the workbook stream and steps over every record
//                                     header (the floor under a read); prints the count
//   kelda_peer write w1|w2|w3 OUT [SCALE]  builds the workload in memory, writes it and
//                                     prints the time of the write alone on stderr
//   kelda_peer xml FILE OUT           reads FILE, exports it as XML Spreadsheet 2003 to OUT
//                                     and prints the time of the export alone on stderr
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "kelda/biff/xls_stream.h"
#include "kelda/control/control.h"
#include "kelda/model/cell_types.h"
#include "kelda/platform/automation/bstr.h"

namespace {

using kelda::CWorksheet;

// Runs one task per process, picked by the first argument. Checksums and record counts go to
// stdout, timings and errors to stderr, so results can be compared apart from times. The exit code
// is 1 for wrong usage or an unknown workload, 2 for input that cannot be read and 3 for output
// that cannot be written. The write and export tasks prepare the workbook first and start the
// clock afterwards; reading and walking have no clock of their own.
int readChecksum(const char* path) {
  auto ctl = kelda::make<kelda::CKeldaCtrl>();
  auto result = ctl->read(kelda::fromUtf8(path));
  if (!result) {
    std::fprintf(stderr, "kelda_peer: %s: %s\n", path, result.message.c_str());
    return 2;
  }
  const kelda::CSST& sst = ctl->Worksheets()->sharedStrings();
  unsigned long cells = 0, strchars = 0, bools = 0;
  double total = 0;
  for (const auto& sheet : ctl->Worksheets()->elements()) {
    sheet->cells().store().forEach([&](const kelda::StoredCellRef& cell) {
      const VARIANT& v = cell.value();
      // A formula cell is counted by the type of its result, so a number adds the same to the line
      // whether it was typed or computed.
      switch (cell.type()) {
        case kelda::xlCellTypeFloat:
        case kelda::xlCellTypeNumberFormula:
          ++cells;
          total += v.dblVal;
          break;
        case kelda::xlCellTypeInteger:
          ++cells;
          total += v.uiVal;
          break;
        case kelda::xlCellTypeString:
        case kelda::xlCellTypeStringFormula:
          ++cells;
          // The cell holds an index into the table shared by all sheets, not the text itself.
          strchars += sst.Get(v.ulVal).size();
          break;
        case kelda::xlCellTypeBoolean:
        case kelda::xlCellTypeBooleanFormula:
          ++cells;
          // Counts only the true ones: TRUE, FALSE, TRUE adds 3 to cells and 2 to bools.
          bools += v.bVal != 0;
          break;
        default:
          break;
      }
    });
  }
  // The same layout and four decimals as read_freexl.c prints, so the lines can be compared as
  // text.
  std::printf("cells=%lu num=%.4f strchars=%lu bools=%lu\n", cells, total, strchars, bools);
  return 0;
}

int walkRecords(const char* path) {
  kelda::CXLSStream stream;
  if (stream.open(path) == 0) {
    std::fprintf(stderr, "kelda_peer: %s: %s\n", path, stream.lastError().c_str());
    return 2;
  }
  const std::string_view bytes = stream.data();
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  unsigned long records = 0;
  // A record is a 4-byte header, with the data length low byte first at offset 2, and then its
  // data: 16 bytes of data at offset 0 lead to offset 20. The min holds a length that runs past
  // the end to the stream's size; without it the unsigned subtraction would wrap and the loop
  // would read beyond the data.
  for (size_t at = 0; bytes.size() - at >= 4; ++records)
    at = std::min(bytes.size(), at + 4 + size_t(p[at + 2] | p[at + 3] << 8));
  std::printf("records=%lu\n", records);
  return 0;
}

const char kFill[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::u16string w2Text(long i) {
  std::string s;
  if (i % 2 == 0) {
    long a = i % 17, n = (i * 31) % 40;
    // a is at most 16 and n at most 39, so the run always fits in the 62 characters. For i = 2 the
    // text is "u2_" and the 22 letters from c to x.
    s = "u" + std::to_string(i) + "_" + std::string(kFill + a, size_t(std::min(n, 62 - a)));
    // The euro sign in UTF-8, which fromUtf8 turns into one character.
    if (i % 40 == 0) s += "\xe2\x82\xac";
  } else {
    // Only 1,000 values of k exist, so these texts repeat. i = 3 gives k = 919 and "rep919_" with
    // 19 letters.
    long k = ((i / 2) * 7919) % 1000;
    s = "rep" + std::to_string(k) + "_" + std::string(kFill, size_t(k % 30));
  }
  return kelda::fromUtf8(s);
}

void buildW1(kelda::CKeldaCtrl& ctl, int rows) {
  CWorksheet& sheet = ctl.Worksheets()->appendNew(u"W1");
  // The same seed and steps as W1 in crypto_bench.cpp, so both work on the same numbers.
  uint64_t x = 12345;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 20; ++c) {
      x = (x * 1103515245 + 12345) % (1u << 31);
      long m = long(x % 2000001) - 1000000;
      double v = c % 3 == 0   ? double(m)
                 : c % 3 == 1 ? m / 100.0
                              : x / 2147483648.0 * 1000.0 - 500.0;
      sheet.cells().store().putDouble(uint16_t(r), uint8_t(c), 15, kelda::xlCellTypeFloat, v);
    }
}

void buildW2(kelda::CKeldaCtrl& ctl, int rows) {
  CWorksheet& sheet = ctl.Worksheets()->appendNew(u"W2");
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 10; ++c) {
      // Texts are numbered on across the rows, ten to a row: row 2, column 3 takes text 23. The
      // cell stores the index that comes back.
      int32_t index = ctl.AddSSTString(w2Text(long(r) * 10 + c));
      sheet.cells().store().putScalar(uint16_t(r), uint8_t(c), 15, kelda::xlCellTypeString, VT_UI4,
                                      uint32_t(index));
    }
}

int writeWorkload(const char* workload, const char* out, double scale) {
  auto ctl = kelda::make<kelda::CKeldaCtrl>();
  ctl->InitContent();
  // Scale 1 fills the 16-bit row numbers exactly, 0 to 65,535; 0.5 gives 32,768 rows.
  int rows = int(65536 * scale);
  if (std::strcmp(workload, "w1") == 0)
    buildW1(*ctl, rows);
  else if (std::strcmp(workload, "w2") == 0)
    buildW2(*ctl, rows);
  else
    return 1;
  auto start = std::chrono::steady_clock::now();
  if (!ctl->write(kelda::fromUtf8(out))) return 3;
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::fprintf(stderr, "in-process %.3f s\n", took.count());
  return 0;
}

// The export is timed from the workbook in memory to the last byte handed to the file.
int exportXml(const char* path, const char* out) {
  auto ctl = kelda::make<kelda::CKeldaCtrl>();
  if (auto result = ctl->read(kelda::fromUtf8(path)); !result) {
    std::fprintf(stderr, "kelda_peer: %s: %s\n", path, result.message.c_str());
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  std::FILE* file = std::fopen(out, "wb");
  if (!file) return 3;
  bool written = true;
  // After one short write, written stays false and later pieces are no longer written to the file.
  ctl->writeXml([&](std::string_view piece) {
    written = written && std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
  });
  // fclose flushes what is still buffered, so a write error may show only here. It stands first in
  // the condition so that the file is closed after a failed write too.
  if (std::fclose(file) != 0 || !written) return 3;
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::fprintf(stderr, "in-process %.3f s\n", took.count());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "read") == 0) return readChecksum(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "walk") == 0) return walkRecords(argv[2]);
  // SCALE may be left out and is then 1.
  if (argc >= 4 && std::strcmp(argv[1], "write") == 0)
    return writeWorkload(argv[2], argv[3], argc > 4 ? std::atof(argv[4]) : 1.0);
  if (argc >= 4 && std::strcmp(argv[1], "xml") == 0) return exportXml(argv[2], argv[3]);
  std::fputs(
      "usage: kelda_peer read|walk FILE | kelda_peer write w1|w2 OUT [SCALE] | "
      "kelda_peer xml FILE OUT\n",
      stderr);
  return 1;
}
