// Apache POI (HSSF) as a benchmark peer: writes the workloads and reads a workbook
// into its full model, printing the checksum line.
//   java PoiPeer write w1|w2|w3 OUT [SCALE]
//   java PoiPeer read FILE
import java.io.FileInputStream;
import java.io.FileOutputStream;
import org.apache.poi.hssf.usermodel.*;
import org.apache.poi.ss.usermodel.*;
import org.apache.poi.ss.util.CellRangeAddress;

public class PoiPeer {
  static final String FILL = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

  static String w2Text(int i) {
    if (i % 2 == 0) {
      int a = i % 17, b = Math.min(FILL.length(), a + (int) ((long) i * 31 % 40));
      String s = "u" + i + "_" + FILL.substring(a, Math.max(a, b));
      return i % 40 == 0 ? s + "\u20ac" : s;
    }
    int k = (int) (((long) (i / 2) * 7919) % 1000);
    return "rep" + k + "_" + FILL.substring(0, k % 30);
  }

  public static void main(String[] args) throws Exception {
    if (args[0].equals("read")) {
      read(args[1]);
      return;
    }
    double scale = args.length > 3 ? Double.parseDouble(args[3]) : 1.0;
    long start = System.nanoTime();
    HSSFWorkbook book = new HSSFWorkbook();
    switch (args[1]) {
      case "w1": {
        HSSFSheet sheet = book.createSheet("W1");
        long x = 12345;
        int rows = (int) (65536 * scale);
        for (int r = 0; r < rows; ++r) {
          HSSFRow row = sheet.createRow(r);
          for (int c = 0; c < 20; ++c) {
            x = (x * 1103515245L + 12345) % (1L << 31);
            double v = c % 3 == 0 ? (double) ((x % 2000001) - 1000000)
                : c % 3 == 1 ? ((x % 2000001) - 1000000) / 100.0
                : x / 2147483648.0 * 1000.0 - 500.0;
            row.createCell(c).setCellValue(v);
          }
        }
        break;
      }
      case "w2": {
        HSSFSheet sheet = book.createSheet("W2");
        int rows = (int) (65536 * scale);
        for (int r = 0; r < rows; ++r) {
          HSSFRow row = sheet.createRow(r);
          for (int c = 0; c < 10; ++c) row.createCell(c).setCellValue(w2Text(r * 10 + c));
        }
        break;
      }
      case "w3":
        writeW3(book, (int) (10000 * scale));
        break;
      default:
        throw new IllegalArgumentException(args[1]);
    }
    long built = System.nanoTime();
    try (FileOutputStream out = new FileOutputStream(args[2])) {
      book.write(out);
    }
    // The write alone, as the other writers report it; then the build and the write together.
    System.err.printf("in-process %.3f s (with the build %.3f s)%n",
        (System.nanoTime() - built) / 1e9, (System.nanoTime() - start) / 1e9);
  }

  static void writeW3(HSSFWorkbook book, int rows) {
    String[] formats = {"General", "0.00", "#,##0", "0%"};
    HorizontalAlignment[] aligns = {HorizontalAlignment.GENERAL, HorizontalAlignment.CENTER,
        HorizontalAlignment.RIGHT};
    BorderStyle[] borders = {BorderStyle.NONE, BorderStyle.THIN, BorderStyle.MEDIUM,
        BorderStyle.DASHED, BorderStyle.DOUBLE};
    short[] fills = {IndexedColors.AUTOMATIC.getIndex(), IndexedColors.YELLOW.getIndex(),
        IndexedColors.LIGHT_GREEN.getIndex(), IndexedColors.LIGHT_BLUE.getIndex(),
        IndexedColors.ROSE.getIndex(), IndexedColors.GREY_25_PERCENT.getIndex(),
        IndexedColors.LEMON_CHIFFON.getIndex()};
    HSSFFont[] fonts = new HSSFFont[5];
    for (int f = 0; f < 5; ++f) {
      fonts[f] = book.createFont();
      fonts[f].setFontName(f % 2 == 0 ? "Arial" : "Times New Roman");
      fonts[f].setFontHeightInPoints((short) (9 + f));
      fonts[f].setBold(f == 1 || f == 4);
      fonts[f].setItalic(f == 2);
    }
    HSSFCellStyle[] styles = new HSSFCellStyle[50];
    DataFormat df = book.createDataFormat();
    for (int k = 0; k < 50; ++k) {
      HSSFCellStyle st = book.createCellStyle();
      st.setFont(fonts[k % 5]);
      BorderStyle b = borders[(k / 5) % 5];
      st.setBorderTop(b);
      st.setBorderBottom(b);
      st.setBorderLeft(b);
      st.setBorderRight(b);
      if (k % 7 != 0) {
        st.setFillPattern(FillPatternType.SOLID_FOREGROUND);
        st.setFillForegroundColor(fills[k % 7]);
      }
      st.setDataFormat(df.getFormat(formats[k % 4]));
      st.setAlignment(aligns[k % 3]);
      styles[k] = st;
    }
    for (int s = 0; s < 10; ++s) {
      HSSFSheet sheet = book.createSheet("S" + s);
      for (int c = 0; c < 10; ++c) sheet.setColumnWidth(c, (8 + 2 * c) * 256);
      for (int r = 0; r < rows; ++r) {
        HSSFRow row = sheet.createRow(r);
        if (r % 10 == 0) row.setHeightInPoints(20);
        for (int c = 0; c < 10; ++c) {
          HSSFCell cell = row.createCell(c);
          int t = ((r * 10 + c) + s) % 5;
          switch (t) {
            case 0: cell.setCellValue((double) ((r * 37 + c * 101 + s) % 100000)); break;
            case 1: cell.setCellValue(((r * 13 + c * 7 + s) % 100000) / 100.0); break;
            case 2: cell.setCellValue("item" + ((r * 7 + c * 13 + s) % 2000)); break;
            case 3: cell.setCellValue("S" + s + "R" + r + "C" + c); break;
            default: cell.setCellValue(((r + c + s) % 3) == 0); break;
          }
          cell.setCellStyle(styles[(r * 7 + c * 3 + s) % 50]);
        }
        if (r % 100 == 50) sheet.addMergedRegion(new CellRangeAddress(r, r, 0, 2));
        if (r % 500 == 250 && r + 1 < rows) sheet.addMergedRegion(new CellRangeAddress(r, r + 1, 5, 7));
      }
    }
  }

  static void read(String path) throws Exception {
    long cells = 0, strchars = 0, bools = 0;
    double total = 0;
    try (FileInputStream in = new FileInputStream(path); HSSFWorkbook book = new HSSFWorkbook(in)) {
      for (Sheet sheet : book) {
        for (Row row : sheet) {
          for (Cell cell : row) {
            switch (cell.getCellType()) {
              case NUMERIC: ++cells; total += cell.getNumericCellValue(); break;
              case STRING: ++cells; strchars += cell.getStringCellValue().length(); break;
              case BOOLEAN: ++cells; if (cell.getBooleanCellValue()) ++bools; break;
              default: break;
            }
          }
        }
      }
    }
    System.out.printf("cells=%d num=%.4f strchars=%d bools=%d%n", cells, total, strchars, bools);
  }
}
