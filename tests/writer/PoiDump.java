// Dumps what Apache POI's HSSF reads from a workbook, one fact per line, for the
// writer tests: sheet names, cells with their number format, merged ranges,
// hyperlinks, pictures, print setup, panes, column and row formats, page breaks,
// cell borders and fills, sheet protection, hidden sheets and the sheet the file
// opens on. Each argument is a file; a file
// POI cannot open prints "error" and the dump goes on with the next.
import java.io.FileInputStream;
import java.util.Arrays;
import org.apache.poi.hssf.usermodel.*;
import org.apache.poi.ss.util.PaneInformation;
import org.apache.poi.ss.usermodel.*;
import org.apache.poi.ss.util.CellRangeAddress;

public class PoiDump {
  public static void main(String[] args) throws Exception {
    for (String path : args) {
      System.out.println("file\t" + path);
      try (HSSFWorkbook book = new HSSFWorkbook(new FileInputStream(path))) {
        dump(book);
      } catch (Exception e) {
        System.out.println("error\t" + e);
      }
    }
  }

  static void dump(HSSFWorkbook book) {
    for (HSSFPictureData p : book.getAllPictures())
      System.out.println("stored\t" + p.suggestFileExtension() + "\t" + p.getData().length);
    System.out.println("window\t" + book.getActiveSheetIndex() + "\t" + book.getFirstVisibleTab());
    for (int s = 0; s < book.getNumberOfSheets(); s++) {
      HSSFSheet sheet = book.getSheetAt(s);
      System.out.println("sheet\t" + sheet.getSheetName());
      if (book.isSheetHidden(s) || book.isSheetVeryHidden(s))
        System.out.println("hidden\t" + s + "\t" + (book.isSheetVeryHidden(s) ? "very" : "hidden"));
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
          CellStyle style = cell.getCellStyle();
          System.out.println("cell\t" + s + "\t" + cell.getRowIndex() + "\t" + cell.getColumnIndex() + "\t" + value
              + "\t" + style.getDataFormatString()
              + "\t" + book.getFontAt(style.getFontIndexAsInt()).getBold());
          if (style.getBorderLeft() != BorderStyle.NONE || style.getFillPattern() != FillPatternType.NO_FILL)
            System.out.println("style\t" + s + "\t" + cell.getRowIndex() + "\t" + cell.getColumnIndex()
                + "\t" + style.getBorderLeft() + "," + style.getBorderTop() + "," + style.getBorderRight() + "," + style.getBorderBottom()
                + "\t" + style.getLeftBorderColor() + "," + style.getTopBorderColor() + "," + style.getRightBorderColor() + "," + style.getBottomBorderColor()
                + "\t" + style.getFillPattern() + "," + style.getFillForegroundColor());
        }
        if (((HSSFRow) row).getOutlineLevel() > 0 || row.getZeroHeight())
          System.out.println("row\t" + s + "\t" + row.getRowNum() + "\t" + row.getHeightInPoints()
              + "\t" + ((HSSFRow) row).getOutlineLevel());
      }
      for (int c = 0; c < 8; c++)
        if (sheet.getColumnWidth(c) != sheet.getDefaultColumnWidth() * 256 || sheet.isColumnHidden(c))
          System.out.println("col\t" + s + "\t" + c + "\t" + sheet.getColumnWidth(c) + "\t" + sheet.isColumnHidden(c));
      for (CellRangeAddress r : sheet.getMergedRegions())
        System.out.println("merged\t" + s + "\t" + r.formatAsString());
      for (HSSFHyperlink h : sheet.getHyperlinkList())
        System.out.println("link\t" + s + "\t" + h.getFirstRow() + "\t" + h.getFirstColumn() + "\t" + h.getType()
            + "\t" + h.getAddress() + "\t" + h.getLabel());
      HSSFPatriarch drawing = sheet.getDrawingPatriarch();
      if (drawing != null)
        for (HSSFShape shape : drawing.getChildren())
          if (shape instanceof HSSFPicture) {
            HSSFPicture picture = (HSSFPicture) shape;
            HSSFClientAnchor a = picture.getClientAnchor();
            System.out.println("picture\t" + s + "\t" + picture.getPictureData().suggestFileExtension()
                + "\t" + picture.getPictureData().getData().length + "\t" + a.getCol1() + "," + a.getRow1() + ","
                + a.getCol2() + "," + a.getRow2() + "," + a.getDx2() + "," + a.getDy2() + "\t" + picture.getShapeId());
          }
      HSSFPrintSetup setup = sheet.getPrintSetup();
      if (setup.getLandscape() || !sheet.getHeader().getLeft().isEmpty())
        System.out.println("setup\t" + s + "\t" + (setup.getLandscape() ? "landscape" : "portrait") + "\t" + setup.getPaperSize()
            + "\t" + sheet.getHeader().getLeft() + "|" + sheet.getHeader().getCenter() + "|" + sheet.getFooter().getRight()
            + "\t" + sheet.getMargin(Sheet.LeftMargin) + "\t" + sheet.isPrintGridlines());
      if (sheet.getRowBreaks().length > 0 || sheet.getColumnBreaks().length > 0)
        System.out.println("breaks\t" + s + "\t" + Arrays.toString(sheet.getRowBreaks()) + "\t" + Arrays.toString(sheet.getColumnBreaks()));
      PaneInformation pane = sheet.getPaneInformation();
      if (pane != null)
        System.out.println("pane\t" + s + "\t" + (pane.isFreezePane() ? "frozen" : "split") + "\t" + pane.getVerticalSplitPosition()
            + "\t" + pane.getHorizontalSplitPosition() + "\t" + pane.getHorizontalSplitTopRow() + "\t" + pane.getVerticalSplitLeftColumn());
    }
  }
}
