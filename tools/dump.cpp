// `kelda dump FILE`: the record stream of a workbook, one record a line, with the fields the
// reader knows of the common records; the tool to reach for when a file reads wrong.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "kelda/biff/codecs.h"
#include "kelda/biff/record_reader.h"
#include "kelda/biff/records.h"
#include "kelda/biff/xls_stream.h"
#include "kelda/platform/automation/bstr.h"
#include "tools/command.h"
#include "tools/workbook_file.h"

namespace kelda::tools {
namespace {

using biff::Record;
namespace rec = biff::rec;

constexpr OptionSpec kOptions[] = {
    {"sheet", 0, "S",
     "only the substream of the sheet named S, or else of the sheet at zero-based index S"},
    {"records", 0, "L",
     "only the records named in the comma-separated list L (names as shown, in any case, or "
     "numbers such as 0x00FD)"},
    kCodepageOption,
    kHelpOption};

// Texts longer than this are shown cut, with "..." after them.
constexpr size_t kTextShown = 40;

// The lines go out through one buffer, written when it fills.
class Output {
 public:
  ~Output() { flush(); }
  std::string& line() { return buffer_; }
  void endLine() {
    buffer_ += '\n';
    if (buffer_.size() >= 1 << 16) flush();
  }
  void flush() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size())
      failed_ = true;
    buffer_.clear();
  }
  bool failed() const { return failed_ || std::ferror(stdout); }

 private:
  std::string buffer_;
  bool failed_ = false;
};

void appendHex(std::string& out, uint32_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) out += kDigits[(value >> (4 * i)) & 0xF];
}

void appendNumber(std::string& out, uint64_t value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void appendDouble(std::string& out, double value) {
  char digits[32];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// A text in double quotes, control characters and quotes escaped, cut after kTextShown.
void appendText(std::string& out, std::u16string_view text) {
  const bool cut = text.size() > kTextShown;
  const std::string utf8 = toUtf8(text.substr(0, kTextShown));
  out += '"';
  for (char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (uint8_t(c) < 0x20 || c == 0x7F) {
      out += "\\x";
      appendHex(out, uint8_t(c), 2);
    } else {
      out += c;
    }
  }
  out += '"';
  if (cut) out += "...";
}

struct Field {
  std::string& out;
  Field& name(const char* n) {
    out += ' ';
    out += n;
    out += '=';
    return *this;
  }
  Field& num(const char* n, uint64_t v) {
    name(n);
    appendNumber(out, v);
    return *this;
  }
  Field& hex(const char* n, uint32_t v) {
    name(n);
    out += "0x";
    appendHex(out, v, 4);
    return *this;
  }
  Field& real(const char* n, double v) {
    name(n);
    appendDouble(out, v);
    return *this;
  }
  Field& text(const char* n, std::u16string_view v) {
    name(n);
    appendText(out, v);
    return *this;
  }
  Field& range(const char* n, uint32_t first, uint32_t last) {
    name(n);
    appendNumber(out, first);
    out += "..";
    appendNumber(out, last);
    return *this;
  }
};

const char* substreamKind(uint16_t type) {
  switch (type) {
    case 0x0005:
      return "globals";
    case 0x0006:
      return "module";
    case 0x0010:
      return "worksheet";
    case 0x0020:
      return "chart";
    case 0x0040:
      return "macro sheet";
    case 0x0100:
      return "workspace";
    default:
      return "unknown";
  }
}

const char* errorText(uint8_t code) {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    case 0x2A:
      return "#N/A";
    default:
      return "#?";
  }
}

// The walk: what the fields of one record depend on from the records before it.
class Dump {
 public:
  explicit Dump(int version) : version_(version) {}

  // The sheet name of a BOUNDSHEET record.
  std::u16string boundSheetName(const Record& r) const {
    if (version_ >= 6) return unicode(r, 7, r.u8(6));
    if (version_ >= 4) return text8(r.bytes(7, r.u8(6)));
    return text8(r.bytes(1, r.u8(0)));
  }

  // Appends the fields of `r` to the line.
  void fields(std::string& out, const Record& r) {
    Field f{out};
    if (encrypted_) return;  // the data after FILEPASS is encrypted
    const bool biff8 = version_ >= 6;
    switch (r.number) {
      case rec::kBofBiff2:
      case rec::kBofBiff3:
      case rec::kBofBiff4:
      case rec::kBof:
        f.hex("version", r.u16(0)).hex("type", r.u16(2));
        if (r.number == rec::kBof && r.size() >= 8) f.num("build", r.u16(4)).num("year", r.u16(6));
        return;
      case rec::kBoundSheet:
        if (version_ >= 4) f.hex("bof", r.u32(0)).num("visibility", r.u8(4)).num("type", r.u8(5));
        f.text("name", boundSheetName(r));
        return;
      case rec::kFilePass:
        encrypted_ = true;
        f.name("encrypted");
        out += "yes";
        return;
      case rec::kCodePage:
        codePage_ = r.u16(0) == 1200 ? codePage_ : r.u16(0);
        f.num("page", r.u16(0));
        return;
      case rec::kDateMode:
        f.num("1904", r.u16(0));
        return;
      case rec::kDimensionsBiff2:
      case rec::kDimensions:
        if (biff8)
          f.range("rows", r.u32(0), r.u32(4)).range("cols", r.u16(8), r.u16(10));
        else
          f.range("rows", r.u16(0), r.u16(2)).range("cols", r.u16(4), r.u16(6));
        return;
      case rec::kRowBiff2:
      case rec::kRow:
        f.num("row", r.u16(0)).range("cols", r.u16(2), r.u16(4)).num("height", r.u16(6) & 0x7FFF);
        return;
      case rec::kSst:
        f.num("total", r.u32(0)).num("unique", r.u32(4));
        return;
      case rec::kFontBiff34:
      case rec::kFont:
        if (fonts_ == 4) ++fonts_;  // font number 4 is never used
        f.num("font", fonts_++).num("height", r.u16(0)).text("name", fontName(r));
        return;
      case rec::kFormatBiff23:
      case rec::kFormat:
        formatFields(f, r);
        return;
      case rec::kXfBiff2:
      case rec::kXfBiff3:
      case rec::kXfBiff4:
      case rec::kXf:
        f.num("xf", xfs_++);
        if (version_ >= 4)
          f.num("font", r.u16(0)).num("format", r.u16(2));
        else if (version_ >= 2)
          f.num("font", r.u8(0)).num("format", r.u8(1));
        else
          f.num("font", r.u8(0)).num("format", r.u8(2) & 0x3F);
        return;
      case rec::kMulRk:
      case rec::kMulBlank: {
        const size_t each = r.number == rec::kMulRk ? 6 : 2;
        const size_t n = r.size() >= 6 ? (r.size() - 6) / each : 0;
        f.num("row", r.u16(0)).range("cols", r.u16(2), uint32_t(r.u16(2) + (n ? n - 1 : 0)));
        return;
      }
      case rec::kMergedCells:
        f.num("ranges", r.u16(0));
        return;
      case rec::kColInfo:
        f.range("cols", r.u16(0), r.u16(2)).num("width", r.u16(4)).num("xf", r.u16(6));
        return;
      case rec::kNote:
        f.num("row", r.u16(0)).num("col", r.u16(2));
        return;
      case rec::kHlink:
        f.range("rows", r.u16(0), r.u16(2)).range("cols", r.u16(4), r.u16(6));
        return;
      case rec::kStringBiff2:
        f.num("chars", r.u8(0));
        return;
      case rec::kString:
        f.num("chars", r.u16(0));
        return;
      default:
        if (isCell(r.number)) cellFields(f, r);
        return;
    }
  }

 private:
  static bool isCell(uint16_t number) {
    switch (number) {
      case rec::kBlankBiff2:
      case rec::kBlank:
      case rec::kInteger:
      case rec::kNumberBiff2:
      case rec::kNumber:
      case rec::kLabelBiff2:
      case rec::kLabel:
      case rec::kRString:
      case rec::kLabelSst:
      case rec::kBoolErrBiff2:
      case rec::kBoolErr:
      case rec::kRkBiff2:
      case rec::kRk:
      case rec::kFormula:
      case rec::kFormulaBiff3:
      case rec::kFormulaBiff4:
        return true;
      default:
        return false;
    }
  }

  std::u16string text8(std::span<const uint8_t> bytes) const {
    const std::string_view chars(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return codePage_ ? biff::decodeByteText(chars, codePage_) : biff::decodeByteText(chars);
  }
  std::u16string unicode(const Record& r, size_t flagsAt, size_t count) const {
    const auto bytes = r.from(flagsAt);
    return biff::decodeRecordString({reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                                    count);
  }

  std::u16string fontName(const Record& r) const {
    const size_t at = version_ >= 4 ? 14 : version_ >= 2 ? 6 : 4;
    if (version_ >= 6) return unicode(r, at + 1, r.u8(at));
    return text8(r.bytes(at + 1, r.u8(at)));
  }

  void formatFields(Field& f, const Record& r) {
    if (version_ >= 6) {
      f.num("format", r.u16(0)).text("text", unicode(r, 4, r.u16(2)));
    } else if (version_ >= 4) {
      f.num("format", r.u16(0)).text("text", text8(r.bytes(3, r.u8(2))));
    } else if (version_ == 3) {  // BIFF4: an unused index before the text
      f.num("format", formats_++).text("text", text8(r.bytes(3, r.u8(2))));
    } else {
      f.num("format", formats_++).text("text", text8(r.bytes(1, r.u8(0))));
    }
  }

  void cellFields(Field& f, const Record& r) {
    const bool biff2 = version_ == 1 && r.number < 0x0100;
    const size_t at = biff2 ? 7 : 6;  // where the value starts
    f.num("row", r.u16(0)).num("col", r.u16(2));
    if (biff2)
      f.num("xf", r.u8(4) & 0x3F);
    else
      f.num("xf", r.u16(4));
    switch (r.number) {
      case rec::kInteger:
        f.num("value", r.u16(7));
        return;
      case rec::kNumberBiff2:
      case rec::kNumber:
        f.real("value", r.f64(at));
        return;
      case rec::kRkBiff2:
      case rec::kRk:
        f.real("value", biff::decodeRK(r.u32(6)));
        return;
      case rec::kLabelSst:
        f.num("sst", r.u32(6));
        return;
      case rec::kLabelBiff2:
      case rec::kLabel:
      case rec::kRString:
        if (version_ >= 6)
          f.text("text", unicode(r, 8, r.u16(6)));
        else if (biff2)
          f.text("text", text8(r.bytes(8, r.u8(7))));
        else
          f.text("text", text8(r.bytes(8, r.u16(6))));
        return;
      case rec::kBoolErrBiff2:
      case rec::kBoolErr:
        if (r.u8(at + 1)) {
          f.name("error");
          f.out += errorText(r.u8(at));
        } else {
          f.name("bool");
          f.out += r.u8(at) ? "TRUE" : "FALSE";
        }
        return;
      case rec::kFormula:
      case rec::kFormulaBiff3:
      case rec::kFormulaBiff4:
        if (r.u16(at + 6) != 0xFFFF) {
          f.real("value", r.f64(at));
          return;
        }
        switch (r.u8(at)) {
          case 0:
            f.name("result");
            f.out += "text";
            return;
          case 1:
            f.name("bool");
            f.out += r.u8(at + 2) ? "TRUE" : "FALSE";
            return;
          case 2:
            f.name("error");
            f.out += errorText(r.u8(at + 2));
            return;
          default:
            f.name("result");
            f.out += "empty";
            return;
        }
      default:
        return;
    }
  }

  int version_;
  uint32_t codePage_ = 0;  // 0: the process-wide page
  bool encrypted_ = false;
  uint32_t fonts_ = 0;
  uint32_t xfs_ = 0;
  uint32_t formats_ = 0;
};

// The line that begins the substream of the sheet at `index`: == sheet 1 "Data" (worksheet).
std::string sheetLine(uint16_t type, size_t index, const std::vector<std::u16string>& names) {
  std::string line = "== sheet ";
  appendNumber(line, index);
  if (index < names.size()) {
    line += ' ';
    appendText(line, names[index]);
  }
  line += " (";
  line += substreamKind(type);
  line += ')';
  return line;
}

// Whether the sheet at `index` is the one --sheet names: by name when a sheet has that name,
// else by zero-based index.
bool isChosen(const std::string& wanted, const std::vector<std::u16string>& names, size_t index) {
  const std::u16string name = fromUtf8(wanted);
  if (std::find(names.begin(), names.end(), name) != names.end())
    return index < names.size() && names[index] == name;
  size_t number = 0;
  auto [end, ec] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
  return ec == std::errc() && end == wanted.data() + wanted.size() && number == index;
}

// The record numbers --records names: names from the catalogue or numbers (0x00FD), commas
// between them.
std::set<uint16_t> chosenRecords(const std::string& list) {
  std::set<uint16_t> numbers;
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    const std::string name = list.substr(start, comma - start);
    start = comma + 1;
    if (name.empty()) continue;
    std::vector<uint16_t> named = biff::recordNumbersNamed(name);
    unsigned value = 0;
    if (named.empty() && name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
      auto [end, ec] = std::from_chars(name.data() + 2, name.data() + name.size(), value, 16);
      if (ec == std::errc() && end == name.data() + name.size() && value <= 0xFFFF)
        named.push_back(uint16_t(value));
    }
    if (named.empty())
      fail(kUsage, "dump: --records: '" + name + "' is neither a record name nor a number");
    numbers.insert(named.begin(), named.end());
  }
  return numbers;
}

int runDump(const Arguments& args) {
  if (args.operands().size() != 1) fail(kUsage, "dump: give one file (see 'kelda dump --help')");
  const std::string& path = args.operands()[0];
  std::set<uint16_t> only;
  if (args.has("records")) only = chosenRecords(args.value("records"));

  CXLSStream stream;
  if (stream.open(path) == 0) {
    // The reason, in the words the other commands use for it.
    auto failure = readWorkbook(*make<CKeldaCtrl>(), path);
    fail(kUnreadable, path + ": " + (failure ? failure->reason : stream.lastError()));
  }
  const std::string_view bytes = stream.data();
  biff::RecordReader in({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                        stream.version());
  const char* streamName = stream.container() == XLSContainer::CompoundBook ? "Book"
                           : stream.container() == XLSContainer::Plain      ? "plain BIFF"
                                                                            : "Workbook";
  Output out;
  out.line() += "# ";
  out.line() += streamName;
  out.line() += " stream, ";
  out.line() += biffName(stream.version());
  out.line() += ", ";
  appendNumber(out.line(), bytes.size());
  out.line() += " bytes; offset number name length fields";
  out.endLine();

  // --sheet: the sheet named so, else the sheet at that zero-based index, among the top-level
  // substreams after the globals.
  const bool oneSheet = args.has("sheet");
  const std::string wanted = args.value("sheet");
  std::vector<std::u16string> sheetNames;
  bool sheetFound = false;

  Dump dump(stream.version());
  std::string hidden;      // the fields of a record not shown
  int depth = 0;           // substreams open (an embedded chart is one inside a sheet)
  int32_t sheet = -1;      // the top-level sheet substream being walked
  bool inGlobals = false;  // the top-level substream is the globals
  bool shown = !oneSheet;  // the current top-level substream is shown
  while (!in.atEnd()) {
    const Record r = in.next();
    const bool bof = r.number == rec::kBof || r.number == rec::kBofBiff2 ||
                     r.number == rec::kBofBiff3 || r.number == rec::kBofBiff4;
    std::string boundary;
    if (bof && depth == 0) {
      const uint16_t type = r.u16(2);
      inGlobals = type == 0x0005 || type == 0x0100;
      if (!inGlobals) ++sheet;
      boundary = inGlobals ? "== globals" : sheetLine(type, size_t(sheet), sheetNames);
      if (oneSheet) {
        shown = !inGlobals && isChosen(wanted, sheetNames, size_t(sheet));
        sheetFound = sheetFound || shown;
      }
    } else if (bof) {
      boundary = "== ";
      boundary += substreamKind(r.u16(2));
      boundary += " inside sheet ";
      appendNumber(boundary, uint32_t(sheet < 0 ? 0 : sheet));
    }
    if (bof) ++depth;
    if (r.number == rec::kBoundSheet && depth == 1 && inGlobals)
      sheetNames.push_back(dump.boundSheetName(r));
    if (shown && !boundary.empty()) {
      out.line() += boundary;
      out.endLine();
    }
    if (shown && (only.empty() || only.count(r.number))) {
      std::string& line = out.line();
      appendHex(line, r.offset, 8);
      line += ' ';
      appendHex(line, r.number, 4);
      line += ' ';
      const std::string_view name = biff::recordName(r.number);
      line += name.empty() ? std::string_view("-") : name;
      line += ' ';
      appendNumber(line, r.length);
      dump.fields(line, r);
      out.endLine();
    } else {
      hidden.clear();
      dump.fields(hidden, r);  // keeps the counts (fonts, XFs, formats) and the state
    }
    if (r.number == rec::kEof && depth > 0) --depth;
  }
  if (oneSheet && !sheetFound)
    fail(kUsage, "dump: " + path + ": no sheet named or numbered '" + wanted + "'");
  out.flush();
  if (out.failed()) fail(kUnwritable, "dump: standard output: cannot write");
  return kSuccess;
}

}  // namespace

const Command kDumpCommand{
    "dump",
    "the record stream of a workbook, one record a line",
    "kelda dump FILE [--sheet S] [--records L] [--codepage N]",
    "Prints the records of the workbook stream, one a line: the offset of the record in\n"
    "the stream and its number (both hexadecimal), its name ('-' for a record the\n"
    "catalogue does not know), the data length its header declares, and the fields\n"
    "the reader knows of the common records (BOF, BOUNDSHEET, cells' row, column, cell\n"
    "format and value, ROW, DIMENSIONS, FONT, XF and FORMAT numbers, SST counts, ...).\n"
    "A line '== ...' begins each substream (globals, each sheet, charts inside a sheet).\n"
    "After FILEPASS the data is encrypted: only the record headers are shown.",
    kOptions,
    runDump};

}  // namespace kelda::tools
