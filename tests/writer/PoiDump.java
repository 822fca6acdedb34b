// Dumps what Apache POI's HSSF reads from a workbook, one fact per line, for the
// writer tests: sheet names, cells with their number format, merged ranges,
// hyperlinks, pictures and sheet protection.
import java.io.FileInputStream;
import org.apache.poi.hssf.usermodel.*;
import org.apache.poi.ss.usermodel.*;
import org.apache.poi.ss.util.CellRangeAddress;

public class PoiDump {
  public static void main(String[] args) throws Exception {
    try (HSSFWorkbook book = new HSSFWorkbook(new FileInputStream(args[0]))) {
      for (int s = 0; s < book.getNumberOfSheets(); s++) {
        HSSFSheet sheet = book.getSheetAt(s);
        System.out.println("sheet\t" + sheet.getSheetName());
        if (sheet.getProtect()) System.out.println("protected\t" + s + "\t" + Integer.toHexString(sheet.getPassword() & 0xFFFF));
        for (Row row : sheet) {
          for (Cell cell : row) {
            String value;
            switch (cell.getCellType()) {
              case NUMERIC: value = "n:" + cell.getNumericCellValue(); break;
              case STRING: value = "s:" + cell.getStringCellValue(); break;
              case BOOLEAN: value = "b:" + cell.getBooleanCellValue(); break;
              case ERROR: value = "e:" + cell.getErrorCellValue(); break;
              case BLANK: value = "blank"; break;
              default: value = "other"; break;
            }
            System.out.println("cell\t" + s + "\t" + cell.getRowIndex() + "\t" + cell.getColumnIndex() + "\t" + value
                + "\t" + cell.getCellStyle().getDataFormatString()
                + "\t" + book.getFontAt(cell.getCellStyle().getFontIndexAsInt()).getBold());
          }
        }
        for (CellRangeAddress r : sheet.getMergedRegions())
          System.out.println("merged\t" + s + "\t" + r.formatAsString());
        for (Hyperlink h : sheet.getHyperlinkList())
          System.out.println("link\t" + s + "\t" + h.getType() + "\t" + h.getAddress() + "\t" + h.getLabel());
        HSSFPatriarch drawing = sheet.getDrawingPatriarch();
        if (drawing != null)
          for (HSSFShape shape : drawing.getChildren())
            if (shape instanceof HSSFPicture)
              System.out.println("picture\t" + s + "\t" + ((HSSFPicture) shape).getPictureData().getData().length);
      }
    }
  }
}
