// Turns sample .xls files into seed folders for the fuzz targets:
//   compound/     whole compound files
//   workbook/     workbook streams (the stream of a compound file, or a plain BIFF file)
//   sst/          an SST record with its CONTINUE records, as they appear in the stream
//   annotations/  per sheet, its HLINK, NOTE, OBJ, TXO records with the MSODRAWING and
//                 CONTINUE records around them
//   numfmt/       each BIFF8 FORMAT record's string as numfmt_fuzzer reads it: a flags
//                 byte, a date serial, the string in UTF-16LE
//   formulas/     the tokens of FORMULA records as formula_translate_fuzzer reads them: a
//                 byte naming the file version, then the tokens
// and adds the hostile workbook streams of the test tree (small files of large cost) and
// a built workbook with a picture of each stored kind to workbook/, whatever their size.
// Usage: fuzz_seeds OUTPUT-FOLDER FILE...
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kelda/biff/records.h"
#include "kelda/platform/storage/compound_file.h"
#include "tests/support/art_builder.h"
#include "tests/support/hostile_files.h"

namespace {

namespace fs = std::filesystem;

// Larger inputs slow every fuzz iteration more than they add coverage.
constexpr size_t kMaxSeed = 128 * 1024;

using namespace kelda::biff::rec;
constexpr uint16_t kAnnotations[] = {kHlink, kNote, kObj, kTxo, kMsoDrawing, kContinue};

void save(const fs::path& folder, const std::string& name, const std::string& bytes) {
  if (bytes.empty() || bytes.size() > kMaxSeed) return;
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

bool isAnnotation(uint16_t number) {
  for (uint16_t n : kAnnotations) {
    if (n == number) return true;
  }
  return false;
}

// A BIFF8 FORMAT record (id, character count, option flags, characters) as a numfmt seed:
// flags 0, the serial 45292.75 (2024-01-01 18:00), the string in UTF-16LE.
std::string formatSeed(const std::string& record) {
  if (record.size() < 4 + 5) return {};
  auto byte = [&](size_t i) { return static_cast<uint8_t>(record[4 + i]); };
  size_t count = byte(2) | byte(3) << 8;
  bool wide = (byte(4) & 1) != 0;
  if (4 + 5 + count * (wide ? 2 : 1) > record.size()) return {};
  std::string seed(1, '\0');
  double serial = 45292.75;
  seed.append(reinterpret_cast<const char*>(&serial), sizeof serial);
  for (size_t i = 0; i < count; ++i) {
    seed += static_cast<char>(wide ? byte(5 + 2 * i) : byte(5 + i));
    seed += static_cast<char>(wide ? byte(6 + 2 * i) : 0);
  }
  return seed;
}

// At most this many formulas of one file, the first ones.
constexpr int kMaxFormulaSeeds = 40;

// The FileFormat (1 BIFF2 ... 6 BIFF8) of a BOF record; 0 for none.
int fileFormatOf(uint16_t number, const std::string& record) {
  auto byte = [&](size_t i) { return i < record.size() ? static_cast<uint8_t>(record[i]) : 0; };
  switch (number) {
    case 0x0009:
      return 1;
    case 0x0209:
      return 2;
    case 0x0409:
      return 3;
    case kBof:
      return (byte(4) | byte(5) << 8) == 0x0600 ? 6 : 4;
    default:
      return 0;
  }
}

// The tokens of a FORMULA record after a byte whose low bits give the version and whose high
// bits say the tokens run to the end: the layout formula_translate_fuzzer reads.
std::string formulaSeed(int fileFormat, const std::string& record) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(record[4 + i]); };
  const size_t body = record.size() - 4;
  const size_t at = fileFormat == 1 ? 17 : fileFormat <= 3 ? 18 : 22;
  if (body < at) return {};
  const size_t cce = fileFormat == 1   ? byte(16)
                     : fileFormat <= 3 ? byte(16) | byte(17) << 8
                                       : byte(20) | byte(21) << 8;
  if (cce == 0 || at + cce > body) return {};
  return std::string(1, static_cast<char>(0xF0 + fileFormat - 1)) + record.substr(4 + at, cce);
}

// Walks the records of a workbook stream and saves the SST runs, each sheet's annotations,
// the number formats and the formulas.
void saveRecordSeeds(const fs::path& out, const std::string& name, const std::string& stream) {
  std::string sst, annotations;
  int sheet = -1, ssts = 0, formats = 0, formulas = 0, fileFormat = 0;
  uint16_t previous = 0;
  for (size_t at = 0; at + 4 <= stream.size();) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(stream[at + i]); };
    uint16_t number = static_cast<uint16_t>(byte(0) | byte(1) << 8);
    size_t length = byte(2) | byte(3) << 8;
    if (at + 4 + length > stream.size()) break;
    std::string record = stream.substr(at, 4 + length);
    at += 4 + length;
    if (number == kSst || (number == kContinue && previous == kSst && !sst.empty())) {
      sst += record;
      continue;  // CONTINUE after SST keeps `previous` at SST
    }
    if (!sst.empty()) {
      save(out / "sst", name + "." + std::to_string(ssts++), sst);
      sst.clear();
    }
    if (fileFormat == 0) fileFormat = fileFormatOf(number, record);
    const bool formula = number == 0x0006 || (fileFormat == 2 && number == 0x0206) ||
                         (fileFormat == 3 && number == 0x0406);
    if (formula && fileFormat != 0 && formulas < kMaxFormulaSeeds) {
      save(out / "formulas", name + "." + std::to_string(formulas++),
           formulaSeed(fileFormat, record));
    } else if (number == kBof) {
      ++sheet;
      annotations.clear();
    } else if (number == kEof) {
      save(out / "annotations", name + "." + std::to_string(sheet), annotations);
    } else if (isAnnotation(number)) {
      annotations += record;
    } else if (number == kFormat) {
      save(out / "numfmt", name + "." + std::to_string(formats++), formatSeed(record));
    }
    previous = number;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER FILE...\n", argv[0]);
    return 2;
  }
  fs::path out = argv[1];
  for (int i = 2; i < argc; ++i) {
    fs::path path = argv[i];
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string name = path.filename().string();
    std::string stream = bytes;
    if (auto file = kelda::storage::CompoundFile::parse(bytes)) {
      save(out / "compound", name, bytes);
      auto workbook = file->readStream(u"Workbook");
      if (!workbook) workbook = file->readStream(u"Book");
      stream = workbook.value_or("");
    }
    save(out / "workbook", name, stream);
    saveRecordSeeds(out, name, stream);
  }
  int hostile = 0;
  for (const kelda::test::HostileFile& file : kelda::test::hostileFiles()) {
    fs::create_directories(out / "workbook");
    std::ofstream(out / "workbook" / ("hostile." + std::to_string(hostile++)), std::ios::binary)
        << file.stream;
  }
  // Pictures: a JPEG, a deflated EMF and a stored WMF in the drawing group's store.
  namespace art = kelda::test::art;
  const std::string emf = std::string("\x01\0\0\0", 4) + std::string(80, '\x02');
  std::ofstream(out / "workbook" / "pictures", std::ios::binary) << art::pictureWorkbook(
      {art::bitmapBlip(0xF01D, 0x46A, "\xFF\xD8\xFF\xE0jpeg"),
       art::metafileBlip(0xF01A, 0x3D4, uint32_t(emf.size()), art::deflated(emf), 0,
                         {0, 0, 10, 10, 95250, 95250}),
       art::metafileBlip(0xF01B, 0x216, 8, std::string("\x01\0\x09\0wmf!", 8), 0xFE,
                         {0, 0, 1, 1, 9525, 9525})});
  return 0;
}
