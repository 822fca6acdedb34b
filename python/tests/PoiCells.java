// Prints what Apache POI's HSSF reads of each workbook given, for the Python package's
// tests: "file", "sheet" and one "cell" line per cell with its value as POI types it (a
// number in a date format as its date and time, read in UTC). A file POI cannot open
// prints "error" and the next one follows.
import java.io.FileInputStream;
import java.text.SimpleDateFormat;
import java.util.TimeZone;
import org.apache.poi.hssf.usermodel.HSSFWorkbook;
import org.apache.poi.ss.usermodel.*;

public class PoiCells {
  public static void main(String[] args) throws Exception {
    TimeZone.setDefault(TimeZone.getTimeZone("UTC"));
    SimpleDateFormat when = new SimpleDateFormat("yyyy-MM-dd HH:mm:ss");
    for (String path : args) {
      System.out.println("file\t" + path);
      try (HSSFWorkbook book = new HSSFWorkbook(new FileInputStream(path))) {
        for (int s = 0; s < book.getNumberOfSheets(); s++) {
          Sheet sheet = book.getSheetAt(s);
          System.out.println("sheet\t" + sheet.getSheetName());
          for (Row row : sheet) {
            for (Cell cell : row) {
              String value;
              switch (cell.getCellType()) {
                case NUMERIC:
                  value = DateUtil.isCellDateFormatted(cell)
                      ? "d:" + when.format(cell.getDateCellValue())
                      : "n:" + cell.getNumericCellValue();
                  break;
                case STRING: value = "s:" + cell.getStringCellValue(); break;
                case BOOLEAN: value = "b:" + cell.getBooleanCellValue(); break;
                case ERROR: value = "e:" + cell.getErrorCellValue(); break;
                case BLANK: value = "blank"; break;
                default: value = "other"; break;
              }
              System.out.println("cell\t" + s + "\t" + cell.getRowIndex() + "\t"
                  + cell.getColumnIndex() + "\t" + value);
            }
          }
        }
      } catch (Exception e) {
        System.out.println("error\t" + e);
      }
    }
  }
}
