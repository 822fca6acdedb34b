#include "kelda/platform/codepage/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "kelda/platform/codepage/page_tables.h"

namespace kelda::codepage {
namespace {

struct PageInfo {
  uint32_t page;
  const char* iconvName;
  bool doubleByte;
};

// Sorted by page number. A page without an iconv name converts through its table of our own
// (page_tables.h): glibc lacks some pages, and converts the Mac Roman, Cyrillic and Icelandic
// ones by an older mapping than Apple's current one. The Mac pages of Japanese, Chinese and Korean
// text go through the Windows-era encodings they extend (Shift_JIS, Big5, EUC-KR, EUC-CN).
constexpr PageInfo kPages[] = {
    {437, "CP437", false},      {720, nullptr, false},   {737, "CP737", false},
    {775, "CP775", false},      {850, "CP850", false},   {852, "CP852", false},
    {855, "CP855", false},      {857, "CP857", false},   {858, "CP858", false},
    {860, "CP860", false},      {861, "CP861", false},   {862, "CP862", false},
    {863, "CP863", false},      {864, "CP864", false},   {865, "CP865", false},
    {866, "CP866", false},      {869, "CP869", false},   {874, "CP874", false},
    {932, "CP932", true},       {936, "CP936", true},    {949, "CP949", true},
    {950, "CP950", true},       {1250, "CP1250", false}, {1251, "CP1251", false},
    {1252, "CP1252", false},    {1253, "CP1253", false}, {1254, "CP1254", false},
    {1255, "CP1255", false},    {1256, "CP1256", false}, {1257, "CP1257", false},
    {1258, "CP1258", false},    {1361, "JOHAB", true},   {10000, nullptr, false},
    {10001, "SHIFT_JIS", true}, {10002, "BIG5", true},   {10003, "EUC-KR", true},
    {10004, nullptr, false},    {10005, nullptr, false}, {10006, nullptr, false},
    {10007, nullptr, false},    {10008, "EUC-CN", true}, {10010, nullptr, false},
    {10017, nullptr, false},    {10021, nullptr, false}, {10029, "MAC-CENTRALEUROPE", false},
    {10079, nullptr, false},    {10081, nullptr, false}, {10082, nullptr, false},
};
constexpr size_t kPageCount = std::size(kPages);
constexpr char16_t kReplacement = u'\uFFFD';
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

std::atomic<uint32_t> g_defaultPage{kWindowsLatin1};

std::optional<size_t> pageIndex(uint32_t page) {
  auto it = std::lower_bound(std::begin(kPages), std::end(kPages), page,
                             [](const PageInfo& info, uint32_t p) { return info.page < p; });
  if (it == std::end(kPages) || it->page != page) return std::nullopt;
  return size_t(it - std::begin(kPages));
}

size_t pageIndexOrLatin1(uint32_t page) {
  if (auto index = pageIndex(page)) return *index;
  return *pageIndex(kWindowsLatin1);
}

// --- single-byte pages: one table per page, built once --------------------------------------

struct SingleByteTable {
  std::array<char16_t, 256> toUnicode{};
  // (character, byte) for bytes 0x80-0xFF, sorted by character; the lowest byte wins a tie.
  std::vector<std::pair<char16_t, uint8_t>> fromUnicode;
};

// The character one byte stands for on its own, through iconv; U+FFFD when the page has none.
// Each byte is converted alone and flushed at once, so pages that compose base letters with
// combining marks (1255, 1258) still map byte for byte, as Windows does.
char16_t decodeOneByte(iconv_t cd, uint8_t byte) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in = char(byte);
  char out[8];
  char* inPtr = &in;
  size_t inLeft = 1;
  char* outPtr = out;
  size_t outLeft = sizeof out;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) return kReplacement;
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1)) return kReplacement;
  if (outPtr - out != 2) return kReplacement;  // nothing, or more than one UTF-16 unit
  return char16_t(uint8_t(out[0]) | uint8_t(out[1]) << 8);
}

// Bytes 0x80-0xFF of a page iconv does not convert, from our own tables; null for none.
const char16_t* ownTable(uint32_t page) {
  for (size_t i = 0; i < kPageTableCount; ++i)
    if (kPageTables[i].page == page) return kPageTables[i].high;
  return nullptr;
}

void buildTable(SingleByteTable& table, const PageInfo& info) {
  for (int b = 0; b < 0x80; ++b) table.toUnicode[size_t(b)] = char16_t(b);
  if (const char16_t* high = info.iconvName ? nullptr : ownTable(info.page)) {
    for (int b = 0x80; b < 0x100; ++b) table.toUnicode[size_t(b)] = high[b - 0x80];
  } else {
    iconv_t cd = info.iconvName ? iconv_open("UTF-16LE", info.iconvName) : kNoDescriptor;
    for (int b = 0x80; b < 0x100; ++b) {
      table.toUnicode[size_t(b)] =
          cd == kNoDescriptor ? kReplacement : decodeOneByte(cd, uint8_t(b));
    }
    if (cd != kNoDescriptor) iconv_close(cd);
  }
  for (int b = 0x80; b < 0x100; ++b) {
    char16_t c = table.toUnicode[size_t(b)];
    if (c != kReplacement && c >= 0x80) table.fromUnicode.emplace_back(c, uint8_t(b));
  }
  std::stable_sort(table.fromUnicode.begin(), table.fromUnicode.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

const SingleByteTable& singleByteTable(size_t index) {
  static std::array<std::once_flag, kPageCount> built;
  static std::array<SingleByteTable, kPageCount> tables;
  std::call_once(built[index], [index] { buildTable(tables[index], kPages[index]); });
  return tables[index];
}

std::u16string decodeSingleByte(std::string_view bytes, const SingleByteTable& table) {
  std::u16string text(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) text[i] = table.toUnicode[uint8_t(bytes[i])];
  return text;
}

bool isHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

std::string encodeSingleByte(std::u16string_view text, const SingleByteTable& table) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0x80) {
      bytes.push_back(char(c));
      continue;
    }
    auto it = std::lower_bound(table.fromUnicode.begin(), table.fromUnicode.end(), c,
                               [](const auto& entry, char16_t key) { return entry.first < key; });
    if (it != table.fromUnicode.end() && it->first == c) {
      bytes.push_back(char(it->second));
    } else {
      bytes.push_back('?');
      if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) ++i;
    }
  }
  return bytes;
}

// --- double-byte pages: iconv, descriptors cached per thread --------------------------------

class DescriptorCache {
 public:
  ~DescriptorCache() {
    for (iconv_t cd : decoders_) {
      if (cd != kNoDescriptor) iconv_close(cd);
    }
    for (iconv_t cd : encoders_) {
      if (cd != kNoDescriptor) iconv_close(cd);
    }
  }
  // A descriptor in its initial state, or kNoDescriptor when iconv lacks the page.
  iconv_t decoder(size_t index) {
    return get(decoders_[index], "UTF-16LE", kPages[index].iconvName);
  }
  iconv_t encoder(size_t index) {
    return get(encoders_[index], kPages[index].iconvName, "UTF-16LE");
  }

 private:
  static iconv_t get(iconv_t& slot, const char* to, const char* from) {
    if (slot == kNoDescriptor) slot = iconv_open(to, from);
    if (slot != kNoDescriptor) iconv(slot, nullptr, nullptr, nullptr, nullptr);
    return slot;
  }
  std::array<iconv_t, kPageCount> decoders_ = filled();
  std::array<iconv_t, kPageCount> encoders_ = filled();
  static std::array<iconv_t, kPageCount> filled() {
    std::array<iconv_t, kPageCount> slots;
    slots.fill(kNoDescriptor);
    return slots;
  }
};

DescriptorCache& descriptors() {
  thread_local DescriptorCache cache;
  return cache;
}

// Runs iconv over `in`, growing `out` as needed, then flushes. On a sequence the page does not
// define, calls onInvalid(error, inPtr, inLeft, out, used), which writes a replacement and steps
// over the input (EILSEQ: an undefined sequence; EINVAL: an incomplete one at the end).
template <typename OnInvalid>
void convert(iconv_t cd, std::string_view in, std::string& out, size_t& used, OnInvalid onInvalid) {
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  bool flushed = false;
  while (!flushed) {
    if (out.size() - used < 16) out.resize(out.size() * 2 + 16);
    char* outPtr = out.data() + used;
    size_t outLeft = out.size() - used;
    bool flushing = inLeft == 0;
    size_t result = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                             : iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    int error = errno;
    used = size_t(outPtr - out.data());
    if (result != size_t(-1)) {
      flushed = flushing;
    } else if (error == E2BIG) {
      out.resize(out.size() * 2);
    } else if (flushing) {
      return;
    } else {
      onInvalid(error, inPtr, inLeft, out, used);
    }
  }
}

void appendUnit(std::string& out, size_t& used, char16_t unit) {
  if (out.size() - used < 2) out.resize(out.size() * 2 + 16);
  out[used++] = char(unit & 0xFF);
  out[used++] = char(unit >> 8);
}

std::u16string decodeDoubleByte(std::string_view bytes, size_t index) {
  std::u16string text;
  size_t ascii = 0;
  while (ascii < bytes.size() && uint8_t(bytes[ascii]) < 0x80) ++ascii;
  text.reserve(bytes.size());
  text.assign(bytes.begin(), bytes.begin() + ptrdiff_t(ascii));
  if (ascii == bytes.size()) return text;

  std::string_view rest = bytes.substr(ascii);
  iconv_t cd = descriptors().decoder(index);
  if (cd == kNoDescriptor) {
    for (char c : rest) text.push_back(uint8_t(c) < 0x80 ? char16_t(c) : kReplacement);
    return text;
  }
  std::string out(rest.size() * 2 + 16, '\0');
  size_t used = 0;
  convert(cd, rest, out, used, [](int error, char*& in, size_t& left, std::string& o, size_t& u) {
    appendUnit(o, u, kReplacement);
    // An undefined lead byte is skipped alone; an incomplete pair at the end is one U+FFFD.
    if (error == EINVAL) {
      left = 0;
    } else {
      ++in;
      --left;
    }
  });
  for (size_t i = 0; i + 1 < used; i += 2) {
    text.push_back(char16_t(uint8_t(out[i]) | uint8_t(out[i + 1]) << 8));
  }
  return text;
}

std::string encodeDoubleByte(std::u16string_view text, size_t index) {
  size_t ascii = 0;
  while (ascii < text.size() && text[ascii] < 0x80) ++ascii;
  std::string bytes(text.begin(), text.begin() + ptrdiff_t(ascii));
  if (ascii == text.size()) return bytes;

  std::u16string_view rest = text.substr(ascii);
  iconv_t cd = descriptors().encoder(index);
  if (cd == kNoDescriptor) {
    for (char16_t c : rest) bytes.push_back(c < 0x80 ? char(c) : '?');
    return bytes;
  }
  std::string in(rest.size() * 2, '\0');
  for (size_t i = 0; i < rest.size(); ++i) {
    in[2 * i] = char(rest[i] & 0xFF);
    in[2 * i + 1] = char(rest[i] >> 8);
  }
  std::string out(rest.size() * 2 + 16, '\0');
  size_t used = 0;
  convert(cd, in, out, used, [](int, char*& inPtr, size_t& left, std::string& o, size_t& u) {
    if (o.size() == u) o.resize(o.size() * 2 + 16);
    o[u++] = '?';
    // Step over one unit, or over a whole surrogate pair the page cannot hold.
    size_t step = 2;
    if (left >= 4) {
      char16_t first = char16_t(uint8_t(inPtr[0]) | uint8_t(inPtr[1]) << 8);
      char16_t second = char16_t(uint8_t(inPtr[2]) | uint8_t(inPtr[3]) << 8);
      if (isHighSurrogate(first) && isLowSurrogate(second)) step = 4;
    }
    step = std::min(step, left);
    inPtr += step;
    left -= step;
  });
  bytes.append(out, 0, used);
  return bytes;
}

}  // namespace

bool isSupported(uint32_t page) {
  return pageIndex(page).has_value();
}

bool isDoubleByte(uint32_t page) {
  auto index = pageIndex(page);
  return index && kPages[*index].doubleByte;
}

uint32_t defaultCodePage() {
  return g_defaultPage.load(std::memory_order_relaxed);
}

bool setDefaultCodePage(uint32_t page) {
  if (!isSupported(page)) return false;
  g_defaultPage.store(page, std::memory_order_relaxed);
  return true;
}

std::u16string decode(std::string_view bytes, uint32_t page) {
  size_t index = pageIndexOrLatin1(page);
  if (kPages[index].doubleByte) return decodeDoubleByte(bytes, index);
  return decodeSingleByte(bytes, singleByteTable(index));
}

std::string encode(std::u16string_view text, uint32_t page) {
  size_t index = pageIndexOrLatin1(page);
  if (kPages[index].doubleByte) return encodeDoubleByte(text, index);
  return encodeSingleByte(text, singleByteTable(index));
}

}  // namespace kelda::codepage
