#include "tools/table_output.h"

#include <string>
#include <vector>

#include "kelda/model/worksheet.h"
#include "tools/json.h"

namespace kelda::tools {
namespace {

constexpr size_t kFlushAt = 1 << 16;

void appendCsvField(std::string& out, const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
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
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
}

void appendJsonValue(std::string& out, const CellText::Value& v) {
  switch (v.kind) {
    case CellText::Kind::Empty:
      out += "null";
      break;
    case CellText::Kind::Number:
      out += v.text;
      break;
    case CellText::Kind::Boolean:
      out += v.text == "TRUE" ? "true" : "false";
      break;
    default:
      out += jsonString(v.text);
  }
}

// Collects one row's fields and appends the row in the chosen format.
class RowWriter {
 public:
  RowWriter(std::FILE* file, TableFormat format, size_t columns)
      : file_(file), format_(format), row_(columns) {}

  void put(size_t col, CellText::Value value) { row_[col] = std::move(value); }

  void endRow() {
    if (format_ == TableFormat::Json) out_ += rowsWritten_ == 0 ? "\n  [" : ",\n  [";
    for (size_t c = 0; c < row_.size(); ++c) {
      if (c > 0)
        out_ += format_ == TableFormat::Tsv ? "\t" : format_ == TableFormat::Csv ? "," : ", ";
      switch (format_) {
        case TableFormat::Csv:
          appendCsvField(out_, row_[c].text);
          break;
        case TableFormat::Tsv:
          appendTsvField(out_, row_[c].text);
          break;
        case TableFormat::Json:
          appendJsonValue(out_, row_[c]);
          break;
      }
      row_[c] = {};
    }
    out_ += format_ == TableFormat::Csv ? "\r\n" : format_ == TableFormat::Tsv ? "\n" : "]";
    ++rowsWritten_;
    if (out_.size() >= kFlushAt) flush();
  }

  void flush() {
    std::fwrite(out_.data(), 1, out_.size(), file_);
    out_.clear();
  }

  std::string& out() { return out_; }
  size_t rowsWritten() const { return rowsWritten_; }

 private:
  std::FILE* file_;
  TableFormat format_;
  std::vector<CellText::Value> row_;
  std::string out_;
  size_t rowsWritten_ = 0;
};

}  // namespace

bool parseTableFormat(std::string_view name, TableFormat& out) {
  if (name == "csv")
    out = TableFormat::Csv;
  else if (name == "tsv")
    out = TableFormat::Tsv;
  else if (name == "json")
    out = TableFormat::Json;
  else
    return false;
  return true;
}

void writeTable(std::FILE* file, TableFormat format, const CWorksheet& sheet,
                const CellText& text) {
  const CCellStorage& cells = sheet.cells().store();
  int64_t lastRow = -1;
  size_t columns = 0;
  cells.forEach([&](const StoredCellRef& cell) {
    lastRow = cell.place().row;
    if (size_t(cell.place().col) + 1 > columns) columns = size_t(cell.place().col) + 1;
  });
  RowWriter writer(file, format, columns);
  if (format == TableFormat::Json) writer.out() += "[";
  int64_t row = 0;
  cells.forEach([&](const StoredCellRef& cell) {
    for (; row < cell.place().row; ++row) writer.endRow();
    writer.put(cell.place().col, text(sheet, cell));
  });
  for (; row <= lastRow; ++row) writer.endRow();
  if (format == TableFormat::Json) writer.out() += writer.rowsWritten() ? "\n]\n" : "]\n";
  writer.flush();
}

}  // namespace kelda::tools
