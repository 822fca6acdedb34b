// A Worksheet's Table read back: Column elements to column formats, Row elements to row
// formats, Cell elements to cells of the store and merged ranges.
#include <cmath>
#include <limits>

#include "kelda/layout/column_format.h"
#include "kelda/layout/merged_cell.h"
#include "kelda/layout/row_format.h"
#include "kelda/model/cell_value.h"
#include "kelda/model/workbook.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/machine/screen.h"
#include "kelda/platform/machine/text_metrics.h"
#include "kelda/xml/import_context.h"
#include "kelda/xml/lookup_tables.h"

namespace kelda::xml {

namespace {

// The tallest row a workbook holds, in points: a row record keeps 15 bits of twips (Excel's
// own interface stops at 409.5, but files carry more and the export writes what they carry).
constexpr double kTallestRow = 32767.0 / 20;

constexpr int64_t kRows = 65536, kColumns = 256;

// The serial number of an ISO 8601 date and time ("2024-01-01T18:00:00.000"), in the 1900
// system (with its 29 February 1900) or the 1904 one; nullopt for text of another form.
std::optional<double> serialOf(std::string_view text, bool system1904) {
  auto digits = [&](size_t at, size_t n) -> std::optional<int64_t> {
    if (text.size() < at + n) return std::nullopt;
    return integerOf(text.substr(at, n));
  };
  auto y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
  if (!y || !m || !d || text[4] != '-' || text[7] != '-' || *m < 1 || *m > 12 || *d < 1 || *d > 31)
    return std::nullopt;
  double seconds = 0;
  if (text.size() > 10) {
    auto hh = digits(11, 2), mm = digits(14, 2);
    if (text[10] != 'T' || !hh || !mm || text[13] != ':') return std::nullopt;
    std::optional<double> ss = text.size() > 17 ? numberOf(text.substr(17)) : 0.0;
    if (!ss || (text.size() > 17 && text[16] != ':')) return std::nullopt;
    seconds = double(*hh) * 3600 + double(*mm) * 60 + *ss;
  }
  // Days from 1970-01-01 of a civil date (the proleptic Gregorian calendar).
  auto days = [](int64_t year, int64_t month, int64_t day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  const int64_t day = days(*y, *m, *d);
  int64_t serial;
  if (system1904) {
    serial = day - days(1904, 1, 1);
  } else {
    // Before 1 March 1900 the system counts from 31 December 1899 (day 0); from then on one
    // day more, for the 29 February 1900 it holds.
    serial = day - days(1899, 12, 31);
    if (day >= days(1900, 3, 1)) ++serial;
    // The 1900-02-29 the system counts is serial 60 (the calendar takes it for 1 March).
    if (*y == 1900 && *m == 2 && *d == 29) serial = 60;
  }
  return double(serial) + seconds / 86400.0;
}

uint8_t errorCodeOf(std::string_view text) {
  const int code = errorCodeNamed(text);
  return code >= 0 ? uint8_t(code) : 0x2A;  // #N/A
}

struct TableState {
  ImportContext& ctx;
  CWorksheet& sheet;
  CCellStorage& cells;
  double pointsPerCharacter;  // a column width's unit, in points
  double defaultHeight;       // points
  size_t beyondGrid = 0;
  size_t outOfOrder = 0;
  size_t formulas = 0;
  size_t textForNumbers = 0;
};

// Characters of a width in points, chosen among the nearest doubles so that the export
// writes the same points again.
double charactersOf(double points, double pointsPerCharacter, int zeroWidth) {
  double w = points / pointsPerCharacter;
  const double dpi = machine::screenDpiY();
  auto exported = [&](double c) { return c * zeroWidth * 72 / dpi; };
  double candidate = w;
  for (int i = 0; i < 8 && exported(candidate) != points; ++i) {
    candidate = exported(candidate) < points
                    ? std::nextafter(candidate, std::numeric_limits<double>::infinity())
                    : std::nextafter(candidate, -std::numeric_limits<double>::infinity());
  }
  return exported(candidate) == points ? candidate : w;
}

void importColumn(TableState& t, int64_t& next, int zeroWidth) {
  ImportContext& ctx = t.ctx;
  int64_t first = next;
  if (auto index = ctx.ss("Index"))
    if (auto n = integerOf(*index)) first = *n - 1;
  int64_t span = 0;
  if (auto s = ctx.ss("Span"))
    if (auto n = integerOf(*s); n && *n >= 0) span = *n;
  if (first < 0 || first >= kColumns) {
    ++t.beyondGrid;
    return;
  }
  const int64_t last = std::min<int64_t>(first + span, kColumns - 1);
  next = last + 1;
  auto col = make<CColumnFormat>();
  col->SetFirstCol(int32_t(first));
  col->SetLastCol(int32_t(last));
  std::optional<double> points;
  if (auto width = ctx.ss("Width")) points = numberOf(*width);
  col->SetWidth(points && *points >= 0 ? charactersOf(*points, t.pointsPerCharacter, zeroWidth)
                                       : t.sheet.StandardColWidth());
  if (auto hidden = ctx.ss("Hidden")) col->SetHidden(*hidden == "1");
  if (auto style = ctx.ss("StyleID")) col->SetCellFormatIndex(int16_t(ctx.formatOf(style)));
  t.sheet.columnFormats().append(std::move(col));
}

// A line break is a line feed in a cell or comment; Excel for the Mac writes it as a
// carriage return.
std::u16string withLineFeeds(std::u16string chars) {
  size_t out = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == u'\r') {
      chars[out++] = u'\n';
      if (i + 1 < chars.size() && chars[i + 1] == u'\n') ++i;
    } else {
      chars[out++] = chars[i];
    }
  }
  chars.resize(out);
  return chars;
}

// A cell's hyperlink from its ss:HRef: "#place" inside the workbook, else the address and,
// after a "#", the place inside the target.
Ref<CHyperlink> hyperlinkOf(const std::string& href, const std::optional<std::string>& tip,
                            uint16_t row, uint8_t col) {
  HyperlinkFields f;
  f.firstRow = f.lastRow = row;
  f.firstCol = f.lastCol = col;
  const std::u16string text = fromUtf8(href);
  const size_t hash = text.find(u'#');
  f.address = text.substr(0, hash);
  if (hash != std::u16string::npos) f.subAddress = text.substr(hash + 1);
  if (f.address.empty())
    f.type = xlHyperlinkWorkbook;
  else if (f.address.starts_with(u"\\\\"))
    f.type = xlHyperlinkUNC;
  else if (f.address.find(u"://") != std::u16string::npos || f.address.starts_with(u"mailto:"))
    f.type = xlHyperlinkURL;
  else
    f.type = xlHyperlinkFile;
  if (tip) f.screenTip = fromUtf8(*tip);
  return make<CHyperlink>(std::move(f));
}

// A cell's Comment: its author, whether it is always shown, and the text of its Data
// (whatever fonts it is written in).
void importComment(ImportContext& ctx, CWorksheet& sheet, uint16_t row, uint8_t col) {
  auto comment = make<CComment>(std::u16string(), row, col);
  if (auto author = ctx.ss("Author")) comment->setAuthor(fromUtf8(*author));
  if (auto shown = ctx.ss("ShowAlways")) comment->setVisible(*shown == "1");
  for (const int depth = ctx.in.depth(); ctx.in.nextChild(depth);)
    if (ctx.in.name() == "Data") comment->SetText(withLineFeeds(fromUtf8(ctx.in.text())));
  sheet.comments().append(std::move(comment));
}

// One Cell: its value, format, merged range, hyperlink and comment. A Cell without Data or a
// style that holds a hyperlink or comment is no cell of its own: its place stays empty. Returns its
// column, or -1 when it was skipped.
int64_t importCell(TableState& t, uint16_t row, int64_t& nextCol, int depth) {
  ImportContext& ctx = t.ctx;
  int64_t col = nextCol;
  if (auto index = ctx.ss("Index"))
    if (auto n = integerOf(*index)) col = *n - 1;
  int64_t across = 0, down = 0;
  if (auto a = ctx.ss("MergeAcross"))
    if (auto n = integerOf(*a); n && *n > 0) across = *n;
  if (auto d = ctx.ss("MergeDown"))
    if (auto n = integerOf(*d); n && *n > 0) down = *n;
  if (col < nextCol) {
    ++t.outOfOrder;
    return -1;
  }
  if (col >= kColumns) {
    ++t.beyondGrid;
    nextCol = col + 1 + across;
    return -1;
  }
  nextCol = col + 1 + across;
  const uint16_t format = uint16_t(ctx.formatOf(ctx.ss("StyleID")));
  if (across || down) {
    auto range = make<CMergedCell>();
    range->SetFirstRow(row);
    range->SetFirstCol(int32_t(col));
    range->SetLastRow(int32_t(std::min<int64_t>(row + down, kRows - 1)));
    range->SetLastCol(int32_t(std::min<int64_t>(col + across, kColumns - 1)));
    t.sheet.mergedCells().append(std::move(range));
  }
  if (ctx.ss("Formula")) ++t.formulas;  // kept as its cached value
  const uint8_t c = uint8_t(col);
  bool noted = false;
  // A link shows its cell's text.
  HyperlinkFields* link = nullptr;
  if (auto href = ctx.ss("HRef")) {
    Ref<CHyperlink> made = hyperlinkOf(*href, ctx.ss("HRefScreenTip"), row, c);
    link = &made->fields();
    t.sheet.hyperlinks().append(std::move(made));
    noted = true;
  }
  const bool styled = ctx.ss("StyleID").has_value();
  bool stored = false;
  while (ctx.in.nextChild(depth)) {
    const std::string_view name = ctx.in.name();
    if (name == "Comment") {
      importComment(ctx, t.sheet, row, c);
      noted = true;
      continue;
    }
    if (name != "Data" || stored) {
      if (name != "Data") ctx.skip(name);
      continue;
    }
    const std::string type = ctx.ss("Type").value_or("String");
    const std::string text = ctx.in.text();
    const bool numeric = type == "Number" || type == "DateTime";
    const std::optional<double> number = type == "Number" ? numberOf(text)
                                         : numeric        ? serialOf(text, ctx.book.dateSystem1904)
                                                          : std::nullopt;
    // A number or date whose text is none is kept as that text, and counted.
    if (numeric && !number) ++t.textForNumbers;
    if (number) {
      t.cells.putDouble(row, c, format, xlCellTypeFloat, *number);
      stored = true;
    } else if (type == "Boolean") {
      t.cells.putScalar(row, c, format, xlCellTypeBoolean, VT_UI1, text == "1" ? 1 : 0);
      stored = true;
    } else if (type == "Error") {
      t.cells.putScalar(row, c, format, xlCellTypeError, VT_UI1, errorCodeOf(text));
      stored = true;
    } else {
      std::u16string chars = withLineFeeds(fromUtf8(text));
      if (link) link->textToDisplay = chars;
      const int32_t index = ctx.book.worksheets.sharedStrings().Add(chars);
      t.cells.putScalar(row, c, format, xlCellTypeString, VT_UI4, uint32_t(index));
      stored = true;
    }
  }
  // A cell without a value is a blank cell, as a BLANK record is.
  if (!stored && !(noted && !styled))
    t.cells.putScalar(row, uint8_t(col), format, xlCellTypeBlank, VT_EMPTY, 0);
  return col;
}

void importRow(TableState& t, int64_t& nextRow, int depth) {
  ImportContext& ctx = t.ctx;
  int64_t row = nextRow;
  if (auto index = ctx.ss("Index"))
    if (auto n = integerOf(*index)) row = *n - 1;
  int64_t span = 0;
  if (auto s = ctx.ss("Span"))
    if (auto n = integerOf(*s); n && *n >= 0) span = *n;
  if (row < nextRow) {
    ++t.outOfOrder;
    return;
  }
  if (row >= kRows) {
    ++t.beyondGrid;
    nextRow = row + 1 + span;
    return;
  }
  nextRow = row + 1 + span;
  // A row with a height, a style or a hidden flag has a row format; others only hold cells.
  const bool formatted =
      ctx.ss("Height") || ctx.ss("Hidden") || ctx.ss("StyleID") || ctx.ss("AutoFitHeight");
  auto format = make<CRowFormat>();
  format->SetRow(uint16_t(row));
  double height = t.defaultHeight;
  if (auto h = ctx.ss("Height"))
    if (auto p = numberOf(*h); p && *p >= 0 && *p <= kTallestRow) height = *p;
  format->SetHeight(height);
  if (auto hidden = ctx.ss("Hidden")) format->SetHidden(*hidden == "1");
  if (auto style = ctx.ss("StyleID")) format->SetCellFormatIndex(int16_t(ctx.formatOf(style)));
  int64_t nextCol = 0, firstCol = -1, lastCol = -1;
  while (ctx.in.nextChild(depth)) {
    if (ctx.in.name() != "Cell") {
      ctx.skip(ctx.in.name());
      continue;
    }
    const int64_t col = importCell(t, uint16_t(row), nextCol, ctx.in.depth());
    if (col >= 0) {
      if (firstCol < 0) firstCol = col;
      lastCol = std::min<int64_t>(nextCol - 1, kColumns - 1);
    }
  }
  if (!formatted) return;
  if (firstCol >= 0) {
    format->SetFirstCol(uint16_t(firstCol));
    format->SetLastCol(uint16_t(lastCol));
  }
  // A Row with a Span stands for the rows after it too.
  for (int64_t r = row; r <= std::min<int64_t>(row + span, kRows - 1); ++r) {
    Ref<CRowFormat> copy = r == row ? format : format->clone();
    copy->SetRow(uint16_t(r));
    t.sheet.rowFormats().append(std::move(copy));
  }
}

}  // namespace

void importTable(ImportContext& ctx, CWorksheet& sheet) {
  CXLSReadWrite& book = ctx.book;
  const CXFont* font0 = book.fonts.at(0);
  const int zeroWidth = font0 ? machine::zeroWidthPixels(font0->Name(), font0->pointSize())
                              : machine::zeroWidthPixels(u"Arial", 10);
  const double pointsPerCharacter = double(zeroWidth) * 72 / machine::screenDpiY();
  TableState t{ctx, sheet, sheet.cells().store(), pointsPerCharacter, sheet.StandardRowHeight()};
  if (auto h = ctx.ss("DefaultRowHeight"))
    if (auto p = numberOf(*h); p && *p >= 0 && *p <= kTallestRow) {
      t.defaultHeight = *p;
      sheet.SetStandardRowHeight(*p);
    }
  if (auto w = ctx.ss("DefaultColumnWidth"))
    if (auto p = numberOf(*w); p && *p >= 0 && *p / pointsPerCharacter <= 255)
      sheet.SetStandardColWidth(int32_t(std::lround(*p / pointsPerCharacter)));
  int64_t nextCol = 0, nextRow = 0;
  for (const int depth = ctx.in.depth(); ctx.in.nextChild(depth);) {
    const std::string_view name = ctx.in.name();
    if (name == "Column")
      importColumn(t, nextCol, zeroWidth);
    else if (name == "Row")
      importRow(t, nextRow, ctx.in.depth());
    else
      ctx.skip(name);
  }
  const std::string where = "worksheet " + toUtf8(sheet.Name());
  if (t.beyondGrid)
    ctx.diagnostics.add(
        {Severity::Warning, where, -1, "", -1,
         std::to_string(t.beyondGrid) + " rows, columns or cells lie beyond the 65,536 x 256 grid",
         "skipped"});
  if (t.outOfOrder)
    ctx.diagnostics.add(
        {Severity::Warning, where, -1, "", -1,
         std::to_string(t.outOfOrder) + " rows or cells come before the one above them",
         "skipped"});
  if (t.textForNumbers)
    ctx.diagnostics.add(
        {Severity::Warning, where, -1, "", -1,
         std::to_string(t.textForNumbers) + " Number or DateTime values are not numbers or dates",
         "kept as text"});
  if (t.formulas)
    ctx.diagnostics.add({Severity::Note, where, -1, "", -1,
                         std::to_string(t.formulas) + " cells hold formulas",
                         "read as their values"});
}

}  // namespace kelda::xml
