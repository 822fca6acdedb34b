// Prints Apache POI's text of every formula cell of .xls files:
//   file<TAB>path, then f<TAB>sheet name<TAB>row<TAB>col<TAB>text per formula cell, or
//   x<TAB>sheet<TAB>row<TAB>col<TAB>message when POI cannot render it;
//   error<TAB>message for a file POI cannot open. Rows and columns are 0-based; texts
// escape the backslash, tab, CR and LF.
import java.io.FileInputStream;
import java.io.PrintStream;
import org.apache.poi.hssf.usermodel.*;
import org.apache.poi.ss.usermodel.*;

public class PoiFormulas {
  public static void main(String[] args) throws Exception {
    PrintStream out = new PrintStream(new java.io.BufferedOutputStream(System.out, 1 << 16), false, "UTF-8");
    for (String path : args) {
      out.println("file\t" + path);
      try (HSSFWorkbook book = new HSSFWorkbook(new FileInputStream(path))) {
        for (int s = 0; s < book.getNumberOfSheets(); ++s) {
          for (Row row : book.getSheetAt(s)) {
            for (Cell cell : row) {
              if (cell.getCellType() != CellType.FORMULA) continue;
              String where = esc(book.getSheetName(s)) + "\t" + cell.getRowIndex() + "\t" + cell.getColumnIndex();
              try {
                out.println("f\t" + where + "\t" + esc(cell.getCellFormula()));
              } catch (Exception e) {
                out.println("x\t" + where + "\t" + esc(e.toString()));
              }
            }
          }
        }
      } catch (Exception e) {
        out.println("error\t" + esc(e.toString()));
      }
    }
    out.flush();
  }

  static String esc(String s) {
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n");
  }
}
