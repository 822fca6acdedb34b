// The records formulas refer to beyond their own sheet: SUPBOOK (BIFF8: this workbook,
// add-ins, other workbooks, links) with the EXTERNNAMEs after it, the BIFF8 EXTERNSHEET
// table of sheet ranges, and the EXTERNSHEET records of earlier versions, one per
// referenced sheet, with their EXTERNNAMEs.
#include "kelda/biff/reader/handlers.h"
#include "kelda/biff/reader/text.h"
#include "kelda/biff/reader/xls_read.h"
#include "kelda/biff/records.h"
#include "kelda/model/workbook.h"

namespace kelda::biff {

namespace {

// A BIFF8 string with a 16-bit count, which may go on in a CONTINUE record.
std::u16string unicodeString(ContinuedData& d) {
  const size_t count = d.u16();
  const bool wide = d.u8() & 1;
  std::u16string s;
  d.chars(s, count, wide);
  return s;
}

// A document reference as stored: 0x01 then a path whose codes stand for a drive, the
// root, a directory separator, the parent directory ...; "[file]sheet" when it names a
// sheet. Other first characters are the codes of ExternSheet::Kind.
struct Link {
  ExternSheet::Kind kind = ExternSheet::Kind::Workbook;
  std::u16string path, book, sheet;
  std::u16string bookPath;  // the path without the sheet: directories and file name
};

std::u16string plainPath(std::u16string_view s) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    switch (s[i]) {
      case 0x01:  // a drive letter follows
        if (i + 1 < s.size()) (out += s[++i]) += u":\\";
        break;
      case 0x02:
      case 0x03:
        out += u'\\';
        break;
      case 0x04:
        out += u"..\\";
        break;
      case 0x05:  // a network share: its name's length, then the name
        out += u"\\\\";
        if (i + 1 < s.size()) ++i;
        break;
      case 0x06:
      case 0x07:
      case 0x08:
        break;  // Excel's own directories
      default:
        out += s[i];
    }
  }
  return out;
}

Link decodeLink(std::u16string_view s) {
  Link l;
  if (s.empty()) return l;
  switch (s[0]) {
    case 0x01: {
      l.kind = ExternSheet::Kind::External;
      l.path = plainPath(s.substr(1));
      const size_t open = l.path.find(u'['), close = l.path.find(u']');
      if (open != std::u16string::npos && close != std::u16string::npos && open < close) {
        l.book = l.path.substr(open + 1, close - open - 1);
        l.sheet = l.path.substr(close + 1);
        l.bookPath = l.path.substr(0, open) + l.book;
      } else {
        const size_t slash = l.path.find_last_of(u"\\/");
        l.book = slash == std::u16string::npos ? l.path : l.path.substr(slash + 1);
        l.bookPath = l.path;
      }
      return l;
    }
    case 0x02:
      l.kind = ExternSheet::Kind::OwnSheet;
      return l;
    case 0x03:
      l.kind = ExternSheet::Kind::Sheet, l.sheet = s.substr(1);
      return l;
    case 0x04:
    case u':':  // the add-in functions
      l.kind = ExternSheet::Kind::Workbook;
      return l;
    default:  // a sheet of this workbook named without a code
      l.kind = ExternSheet::Kind::Sheet;
      l.sheet = s;
      return l;
  }
}

}  // namespace

void onExternSheet(CXLSRead& rd, const Record& r) {
  FormulaLinks& links = rd.book().formulaLinks;
  if (rd.version() >= 6) {
    // One table of sheet ranges, which may go on in CONTINUE records.
    const size_t count = r.u16(0);
    std::vector<uint8_t> bytes(r.data.begin() + std::min<size_t>(2, r.size()), r.data.end());
    while (bytes.size() < 6 * count && rd.records().peekNumber() == rec::kContinue) {
      const Record more = rd.records().next();
      bytes.insert(bytes.end(), more.data.begin(), more.data.end());
    }
    Record all;
    all.data = bytes;
    for (size_t i = 0; i < count && 6 * i + 6 <= bytes.size(); ++i)
      links.sheetRanges.push_back({all.u16(6 * i), all.u16(6 * i + 2), all.u16(6 * i + 4)});
    return;
  }
  // A sheet substream of BIFF5-BIFF7 may hold a list of its own, which this workbook's
  // formulas do not use; single-sheet files of earlier versions hold theirs there.
  if (rd.insideSheet() && rd.version() >= 4) return;
  const Link l = decodeLink(rd.text8(r.bytes(1, r.u8(0))));
  ExternSheet e;
  e.kind = l.kind;
  e.book = l.book;
  e.sheet = l.sheet;
  e.path = l.bookPath;
  links.externSheets.push_back(std::move(e));
}

void onSupBook(CXLSRead& rd, const Record& r) {
  if (rd.version() < 6) return;
  ExternalBook b;
  const size_t sheets = r.u16(0);
  if (r.size() == 4 && r.u16(2) == 0x0401) {
    b.kind = ExternalBook::Kind::Self;
  } else if (r.size() == 4 && r.u16(2) == 0x3A01) {
    b.kind = ExternalBook::Kind::AddIn;
  } else {
    // A long list of sheets goes on in CONTINUE records.
    ContinuedData d(rd.records(), r, 2);
    const std::u16string path = unicodeString(d);
    if (!path.empty() && path[0] == 0x01) {
      const Link l = decodeLink(path);
      b.kind = ExternalBook::Kind::External;
      b.path = l.path;
      b.fileName = l.book;
    } else {
      // A path without codes names a workbook when it lists sheets, else a DDE or OLE link.
      b.kind = sheets > 0 ? ExternalBook::Kind::External : ExternalBook::Kind::Link;
      b.path = path;
      const size_t slash = path.find_last_of(u"\\/");
      b.fileName = slash == std::u16string::npos ? path : path.substr(slash + 1);
    }
    for (size_t i = 0; i < sheets && !d.atEnd(); ++i) b.sheets.push_back(unicodeString(d));
  }
  rd.book().formulaLinks.books.push_back(std::move(b));
}

void onExternName(CXLSRead& rd, const Record& r) {
  FormulaLinks& links = rd.book().formulaLinks;
  ExternalName n;
  n.flags = rd.version() == 1 ? 0 : r.u16(0);
  if (rd.version() >= 6) {
    n.name = decodeUnicode(r, 7, r.u8(6));
    if (!links.books.empty()) links.books.back().names.push_back(std::move(n));
    return;
  }
  if (rd.version() >= 4)
    n.name = rd.text8(r.bytes(7, r.u8(6)));
  else if (rd.version() >= 2)
    n.name = rd.text8(r.bytes(3, r.u8(2)));
  else
    n.name = rd.text8(r.bytes(1, r.u8(0)));
  if (!links.externSheets.empty()) links.externSheets.back().names.push_back(std::move(n));
}

}  // namespace kelda::biff
