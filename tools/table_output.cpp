/*
 * Turns the stored cells of one worksheet into text rows and hands them to a sink in pieces.
 * writeTable goes over the cells twice: first to find the last row and column in use, then to feed
 * the values to a RowWriter, which pads gaps, formats each finished row and buffers the output.
 * The cells have to arrive in row order, because a row is closed as soon as a cell of a later one
 * appears. The parsers for ranges and format names fill in the settings this work depends on.
 */
#include "tools/table_output.h"

#include <map>
#include <vector>

#include "kelda/model/cell_value.h"
#include "kelda/model/worksheet.h"
#include "tools/json.h"

namespace kelda::tools {
namespace {

// Compared after each finished row, so the buffer can grow past this by the length of one row.
constexpr size_t kFlushAt = 1 << 16;

// Appends one CSV field; false when the field needed quotes that Quoting::None left out.
bool appendCsvField(std::string& out, const std::string& field, const TableShape& shape) {
  // The closing 0 ends the C string that find_first_of expects.
  const char special[] = {shape.delimiter, '"', '\r', '\n', 0};
  bool needs = field.find_first_of(special) != std::string::npos;
  if (shape.quoting == Quoting::None || (!needs && shape.quoting == Quoting::Minimal)) {
    out += field;
    return !needs || shape.quoting != Quoting::None;
  }
  out += '"';
  // A quote inside the field is doubled: say "hi" becomes "say ""hi""".
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return true;
}

void appendTsvField(std::string& out, const std::string& field) {
  for (char c : field) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      // The backslash is escaped as well, so a real tab (\t) stays distinct from a typed backslash
      // and t (\\t).
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
}

std::string jsonValue(const CellText::Value& v) {
  switch (v.kind) {
    case CellText::Kind::Empty:
      return "null";
    case CellText::Kind::Number:
      // Goes out without quotes, so the text of a Number has to be a valid JSON number already.
      return v.text;
    case CellText::Kind::Boolean:
      return v.text == "TRUE" ? "true" : "false";
    default:
      return jsonString(v.text);
  }
}

// The keys of JSON lines: the header row's texts; an empty one is the column's letters, a
// repeated one gets "_2", "_3" and so on.
std::vector<std::string> headerKeys(const std::vector<CellText::Value>& header, int64_t firstCol) {
  std::vector<std::string> keys;
  std::map<std::string, int> seen;
  for (size_t c = 0; c < header.size(); ++c) {
    std::string key = header[c].text;
    if (key.empty()) {
      // Row 0 is printed as the single digit 1, so dropping one character leaves just the letters.
      key = cellReference(0, firstCol + int64_t(c));
      key.resize(key.size() - 1);  // the letters of "C1"
    }
    // Counted by the key before its suffix: the headers Name, Name and an empty one from column A
    // on give Name, Name_2 and C.
    if (int n = ++seen[key]; n > 1) key += "_" + std::to_string(n);
    // Stored quoted and escaped, so that endRow can paste the keys as they are for each row.
    keys.push_back(jsonString(key));
  }
  return keys;
}

// Collects one row's fields and appends the row in the chosen format.
class RowWriter {
 public:
  RowWriter(const std::function<void(std::string_view)>& sink, const TableShape& shape,
            size_t columns)
      : sink_(sink), shape_(shape), row_(columns) {}

  // col counts from the range's first column and must be below the column count given to the
  // constructor. A column that is never put stays Empty.
  void put(size_t col, CellText::Value value) { row_[col] = std::move(value); }

  void endRow() {
    // The row is counted even when it is skipped; with skipRows 2 the first two rows are dropped
    // and the third is the table's row 1.
    if (tableRow_++ < shape_.skipRows) return clear();
    switch (shape_.format) {
      case TableFormat::Csv:
        for (size_t c = 0; c < row_.size(); ++c) {
          if (c > 0) out_ += shape_.delimiter;
          if (!appendCsvField(out_, row_[c].text, shape_)) ++unquoted_;
        }
        out_ += shape_.lineEnd;
        break;
      case TableFormat::Tsv:
        for (size_t c = 0; c < row_.size(); ++c) {
          if (c > 0) out_ += '\t';
          appendTsvField(out_, row_[c].text);
        }
        out_ += shape_.lineEnd;
        break;
      case TableFormat::Json:
        out_ += rowsWritten_ == 0 ? "\n  [" : ",\n  [";
        for (size_t c = 0; c < row_.size(); ++c) out_ += (c ? ", " : "") + jsonValue(row_[c]);
        out_ += "]";
        break;
      case TableFormat::Jsonl:
        // The rows up to the header row are left out; the header row gives the keys.
        if (size_t at = tableRow_ - shape_.skipRows; at <= shape_.headerRow) {
          // With skipRows 2 and headerRow 1, the third row ended has tableRow_ 3, so at is 1 and
          // its texts become the keys.
          if (at == shape_.headerRow) keys_ = headerKeys(row_, shape_.range.firstCol);
          return clear();
        }
        out_ += "{";
        for (size_t c = 0; c < row_.size(); ++c)
          out_ += (c ? ", " : "") + keys_[c] + ": " + jsonValue(row_[c]);
        out_ += "}\n";
        break;
    }
    // Skipped rows and header rows return earlier, so this counts only rows that were output. The
    // JSON case depends on that for its commas.
    ++rowsWritten_;
    clear();
    if (out_.size() >= kFlushAt) flush();
  }

  void flush() {
    if (!out_.empty()) sink_(out_);
    out_.clear();
  }

  std::string& out() { return out_; }
  size_t rowsWritten() const { return rowsWritten_; }
  size_t unquoted() const { return unquoted_; }

 private:
  void clear() {
    // Empties the values but keeps the width, so a blank row still has all its fields.
    for (CellText::Value& v : row_) v = {};
  }

  // The sink and the shape are held by reference and must outlive the writer.
  const std::function<void(std::string_view)>& sink_;
  const TableShape& shape_;
  std::vector<CellText::Value> row_;
  std::vector<std::string> keys_;
  std::string out_;
  size_t tableRow_ = 0;  // rows ended, the skipped ones too
  size_t rowsWritten_ = 0;
  size_t unquoted_ = 0;
};

}  // namespace

// `out` is assigned only after the whole text has been accepted, so a failed parse leaves it as it
// was.
bool parseCellRange(std::string_view text, CellRange& out) {
  // One reference: letters then digits; false when malformed or out of 32 bits.
  auto reference = [](std::string_view& s, int64_t& row, int64_t& col) {
    int64_t c = 0, r = 0;
    size_t i = 0;
    for (; i < s.size() && ((s[i] | 0x20) >= 'a' && (s[i] | 0x20) <= 'z'); ++i) {
      // Letters are digits in base 26 with A as 1, and | 0x20 folds capitals: AB is 1 * 26 + 2 =
      // 28, column 27 from zero.
      c = c * 26 + ((s[i] | 0x20) - 'a' + 1);
      // Tested after each letter, so the 64-bit value cannot overflow on a long input.
      if (c > INT32_MAX) return false;
    }
    size_t letters = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      r = r * 10 + (s[i] - '0');
      if (r > INT32_MAX) return false;
    }
    // Rows are written from 1, so a row of 0 is malformed.
    if (letters == 0 || i == letters || r == 0) return false;
    row = r - 1;
    col = c - 1;
    s.remove_prefix(i);
    return true;
  };
  CellRange range;
  if (!reference(text, range.firstRow, range.firstCol)) return false;
  range.lastRow = range.firstRow;
  range.lastCol = range.firstCol;
  if (!text.empty()) {
    if (text[0] != ':') return false;
    text.remove_prefix(1);
    if (!reference(text, range.lastRow, range.lastCol) || !text.empty()) return false;
  }
  // Corners may come in either order: D20:B2 becomes B2:D20.
  if (range.lastRow < range.firstRow) std::swap(range.firstRow, range.lastRow);
  if (range.lastCol < range.firstCol) std::swap(range.firstCol, range.lastCol);
  out = range;
  return true;
}

bool parseTableFormat(std::string_view name, TableFormat& out) {
  static constexpr std::pair<std::string_view, TableFormat> kNames[] = {
      {"csv", TableFormat::Csv},
      {"tsv", TableFormat::Tsv},
      {"json", TableFormat::Json},
      {"jsonl", TableFormat::Jsonl}};
  for (auto [n, f] : kNames)
    if (name == n) {
      out = f;
      return true;
    }
  return false;
}

size_t writeTable(const std::function<void(std::string_view)>& sink, const TableShape& shape,
                  const CWorksheet& sheet, const CellText& text,
                  const std::function<void(int64_t row, int64_t lastRow)>& progress) {
  const CCellStorage& cells = sheet.cells().store();
  const CellRange& range = shape.range;
  auto inside = [&](CellPlace p) {
    return p.row >= range.firstRow && p.row <= range.lastRow && p.col >= range.firstCol &&
           p.col <= range.lastCol;
  };
  int64_t lastRow = -1, lastCol = -1;
  cells.forEach([&](const StoredCellRef& cell) {
    CellPlace p = cell.place();
    if (!inside(p)) return;
    // Rows come in ascending order, so the latest cell inside the range has the last row; columns
    // start again in each row and need the maximum.
    lastRow = p.row;
    lastCol = std::max<int64_t>(lastCol, p.col);
  });
  // With no cell in the range lastCol is still -1, and the min makes the width 0 instead of a
  // negative number.
  size_t columns = size_t(lastCol + 1 - std::min(lastCol + 1, range.firstCol));
  RowWriter writer(sink, shape, columns);
  if (shape.format == TableFormat::Json) writer.out() += "[";
  int64_t row = range.firstRow;
  cells.forEach([&](const StoredCellRef& cell) {
    CellPlace p = cell.place();
    if (!inside(p)) return;
    // Ends the current row and any blank ones before this cell. With cells in rows 0 and 3 only,
    // the second cell ends rows 0, 1 and 2.
    for (; row < p.row; ++row) {
      writer.endRow();
      if (progress && row % 4096 == 0) progress(row, lastRow);
    }
    writer.put(size_t(p.col - range.firstCol), text(sheet, cell));
  });
  // The last row has no later cell to end it. With no cells lastRow is -1, so nothing is written
  // here.
  for (; row <= lastRow; ++row) writer.endRow();
  if (shape.format == TableFormat::Json) writer.out() += writer.rowsWritten() ? "\n]" : "]";
  writer.flush();
  return writer.unquoted();
}

}  // namespace kelda::tools
