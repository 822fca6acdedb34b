// Prints what Apache POI's HSSF reads from .xls files in the lines of
// tests/roundtrip/facts.h, each file's after a "file<TAB>path" line; a file POI cannot
// open gets an "error<TAB>message" line instead. POI has no list of the COLINFO
// records, so every column's width is printed; and every row it holds. The fill's
// background colour is the record's: the style's getter shows the automatic
// background (65) as 64.
import java.io.FileInputStream;
import java.io.PrintStream;
import java.util.TreeSet;
import org.apache.poi.hssf.usermodel.*;
import org.apache.poi.ss.usermodel.*;
import org.apache.poi.ss.util.CellRangeAddress;

public class PoiFacts {
  static PrintStream out;

  public static void main(String[] args) throws Exception {
    out = new PrintStream(new java.io.BufferedOutputStream(System.out, 1 << 16), false, "UTF-8");
    for (String path : args) {
      emit("file", path);
      try (HSSFWorkbook book = new HSSFWorkbook(new FileInputStream(path))) {
        dump(book);
      } catch (Exception e) {
        emit("error", esc(e.toString()));
      }
    }
    out.flush();
  }

  static void emit(Object... fields) {
    StringBuilder line = new StringBuilder();
    for (Object f : fields) line.append(line.length() == 0 ? "" : "\t").append(f);
    out.println(line);
  }

  static String esc(String text) {
    StringBuilder b = new StringBuilder();
    for (char c : text.toCharArray()) {
      if (c == '\\') b.append("\\\\");
      else if (c >= 0x20 && c < 0x7F) b.append(c);
      else b.append(String.format("\\u%04x", (int) c));
    }
    return b.toString();
  }

  // A formula cell's value is its cached result.
  static String value(Cell cell) {
    CellType type = cell.getCellType();
    if (type == CellType.FORMULA) type = cell.getCachedFormulaResultType();
    switch (type) {
      case NUMERIC: return String.format("n:%016x", Double.doubleToRawLongBits(cell.getNumericCellValue()));
      case STRING: return cell.getStringCellValue().isEmpty() ? null : "s:" + esc(cell.getStringCellValue());
      case BOOLEAN: return cell.getBooleanCellValue() ? "b:1" : "b:0";
      case ERROR: return "e:" + (cell.getErrorCellValue() & 0xFF);
      default: return null;
    }
  }

  static void dump(HSSFWorkbook book) {
    TreeSet<Integer> used = new TreeSet<>();
    for (int s = 0; s < book.getNumberOfSheets(); s++) {
      HSSFSheet sheet = book.getSheetAt(s);
      emit("sheet", s, esc(sheet.getSheetName()));
      for (Row row : sheet) {
        for (Cell cell : row) {
          String v = value(cell);
          if (v != null) emit("cell", s, cell.getRowIndex(), cell.getColumnIndex(), v);
          int xf = ((HSSFCellStyle) cell.getCellStyle()).getIndex() & 0xFFFF;
          emit("at", s, cell.getRowIndex(), cell.getColumnIndex(), xf);
          used.add(xf);
        }
        emit("row", s, row.getRowNum(), row.getHeight() & 0xFFFF);
      }
      for (int c = 0; c < 256; c++) emit("col", s, c, sheet.getColumnWidth(c));
      for (CellRangeAddress r : sheet.getMergedRegions())
        emit("merged", s, r.getFirstRow(), r.getFirstColumn(), r.getLastRow(), r.getLastColumn());
    }
    for (int i : used) {
      HSSFCellStyle st = book.getCellStyleAt(i);
      HSSFFont f = book.getFontAt(st.getFontIndexAsInt());
      emit("xf", i, (st.getDataFormat() & 0xFFFF) + ":" + esc(String.valueOf(st.getDataFormatString())),
          esc(f.getFontName()), f.getFontHeight(), f.getBold() ? 1 : 0, f.getItalic() ? 1 : 0, f.getColor(),
          st.getFillPattern().getCode(), st.getFillForegroundColor(),
          book.getInternalWorkbook().getExFormatAt(i).getFillBackground(),
          st.getBorderLeft().getCode() + "," + st.getBorderTop().getCode() + "," + st.getBorderRight().getCode()
              + "," + st.getBorderBottom().getCode(),
          st.getLeftBorderColor() + "," + st.getTopBorderColor() + "," + st.getRightBorderColor() + ","
              + st.getBottomBorderColor());
    }
  }
}
