// Lists the cell comments Apache POI's HSSF finds in .xls files, each file's after a
// "file<TAB>path" line: per comment "comment", sheet, row, column, author, whether it is
// shown ("shown" or "hidden") and its text, with backslash, tab and line breaks written
// as \\, \t, \n and \r. A file POI cannot open gets an "error" line; a sheet whose
// comments POI cannot read, a "sheet-error" line.
import java.io.FileInputStream;
import java.util.Map;
import java.util.TreeMap;
import org.apache.poi.hssf.usermodel.*;
import org.apache.poi.ss.util.CellAddress;

public class PoiComments {
  public static void main(String[] args) throws Exception {
    for (String path : args) {
      System.out.println("file\t" + path);
      try (HSSFWorkbook book = new HSSFWorkbook(new FileInputStream(path))) {
        for (int s = 0; s < book.getNumberOfSheets(); s++) {
          try {
            Map<CellAddress, HSSFComment> all = new TreeMap<>(book.getSheetAt(s).getCellComments());
            for (HSSFComment c : all.values()) {
              HSSFRichTextString text = c.getString();
              System.out.println("comment\t" + s + "\t" + c.getRow() + "\t" + c.getColumn() + "\t"
                  + escape(c.getAuthor()) + "\t" + (c.isVisible() ? "shown" : "hidden") + "\t"
                  + escape(text == null ? "" : text.getString()));
            }
          } catch (Exception e) {
            System.out.println("sheet-error\t" + s + "\t" + e);
          }
        }
      } catch (Exception e) {
        System.out.println("error\t" + e);
      }
    }
  }

  static String escape(String s) {
    if (s == null) return "";
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r");
  }
}
