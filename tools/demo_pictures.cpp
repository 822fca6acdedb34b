#include "tools/demo_pictures.h"

#include <array>
#include <cstdint>

namespace kelda::tools {
namespace {

void putBig32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

uint32_t crc32(const std::string& bytes, size_t from) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) c = table[(c ^ uint8_t(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void putChunk(std::string& png, const char* type, const std::string& data) {
  putBig32(png, uint32_t(data.size()));
  size_t start = png.size();
  png += type;
  png += data;
  putBig32(png, crc32(png, start));
}

}  // namespace

std::string gradientPng() {
  constexpr int kSize = 16;
  std::string header;
  putBig32(header, kSize);
  putBig32(header, kSize);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  // Scanlines: filter byte 0, then RGB triples.
  std::string raw;
  for (int y = 0; y < kSize; ++y) {
    raw += '\0';
    for (int x = 0; x < kSize; ++x) {
      raw += char(255 - x * 16);
      raw += char(y * 16);
      raw += char(x * 16);
    }
  }
  // A zlib stream with one stored block and the Adler-32 of the data.
  std::string zlib = "\x78\x01";
  zlib += '\x01';
  zlib += char(raw.size() & 0xFF);
  zlib += char(raw.size() >> 8);
  zlib += char(~raw.size() & 0xFF);
  zlib += char((~raw.size() >> 8) & 0xFF);
  zlib += raw;
  uint32_t a = 1, b = 0;
  for (char c : raw) {
    a = (a + uint8_t(c)) % 65521;
    b = (b + a) % 65521;
  }
  putBig32(zlib, b << 16 | a);
  std::string png = "\x89PNG\r\n\x1a\n";
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", zlib);
  putChunk(png, "IEND", "");
  return png;
}

std::string greyJpeg() {
  static const unsigned char kHead[] = {
      0xFF, 0xD8,                                         // start of image
      0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',  0,  // JFIF 1.1, no density
      0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00,
      0xFF, 0xDB, 0x00, 0x43, 0x00};  // quantisation table 0 follows
  static const unsigned char kFrame[] = {
      0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01,  // 8 x 8, one component
      0x01, 0x11, 0x00,                                            // id 1, 1x1, table 0
      // DC table 0: one code of length 1 for category 0.
      0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00,
      // AC table 0: one code of length 1 for end of block.
      0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xFF,
      0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00,  // scan of component 1
      0x3F,                                                  // codes 0 0, then 1-padding
      0xFF, 0xD9};                                           // end of image
  std::string jpeg(reinterpret_cast<const char*>(kHead), sizeof kHead);
  jpeg.append(64, '\x01');  // every quantiser 1
  jpeg.append(reinterpret_cast<const char*>(kFrame), sizeof kFrame);
  return jpeg;
}

}  // namespace kelda::tools
