// Lists the pictures Apache POI's HSSF finds in .xls files, each file's after a
// "file<TAB>path" line: every picture of the blip store ("stored", its type and the
// SHA-256 of its bytes), then per sheet each picture shape anchored to cells
// ("picture", sheet, type, digest, anchor: column, dx, row, dy of both corners) and
// each picture inside a group shape ("grouped"). A file POI cannot open gets an
// "error" line; a sheet whose drawing POI cannot read, a "sheet-error" line.
import java.io.FileInputStream;
import java.security.MessageDigest;
import org.apache.poi.hssf.usermodel.*;

public class PoiPictures {
  public static void main(String[] args) throws Exception {
    for (String path : args) {
      System.out.println("file\t" + path);
      try (HSSFWorkbook book = new HSSFWorkbook(new FileInputStream(path))) {
        for (HSSFPictureData p : book.getAllPictures())
          System.out.println("stored\t" + p.getFormat() + "\t" + digest(p.getData()));
        for (int s = 0; s < book.getNumberOfSheets(); s++) {
          try {
            HSSFPatriarch patriarch = book.getSheetAt(s).getDrawingPatriarch();
            if (patriarch != null) list(s, patriarch.getChildren(), false);
          } catch (Exception e) {
            System.out.println("sheet-error\t" + s + "\t" + e);
          }
        }
      } catch (Exception e) {
        System.out.println("error\t" + e);
      }
    }
  }

  static void list(int sheet, java.util.List<HSSFShape> shapes, boolean inGroup) throws Exception {
    for (HSSFShape shape : shapes) {
      if (shape instanceof HSSFShapeGroup) {
        list(sheet, ((HSSFShapeGroup) shape).getChildren(), true);
      } else if (shape instanceof HSSFPicture) {
        HSSFPicture picture = (HSSFPicture) shape;
        HSSFPictureData data = picture.getPictureIndex() > 0 ? picture.getPictureData() : null;
        String what = data == null ? "none\t-" : data.getFormat() + "\t" + digest(data.getData());
        if (inGroup) {
          System.out.println("grouped\t" + sheet + "\t" + what);
        } else if (picture.getAnchor() instanceof HSSFClientAnchor) {
          HSSFClientAnchor a = (HSSFClientAnchor) picture.getAnchor();
          System.out.println("picture\t" + sheet + "\t" + what + "\t" + a.getCol1() + "," + a.getDx1()
              + "," + a.getRow1() + "," + a.getDy1() + "," + a.getCol2() + "," + a.getDx2() + ","
              + a.getRow2() + "," + a.getDy2());
        }
      }
    }
  }

  static String digest(byte[] bytes) throws Exception {
    StringBuilder hex = new StringBuilder();
    for (byte b : MessageDigest.getInstance("SHA-256").digest(bytes))
      hex.append(String.format("%02x", b));
    return hex.toString();
  }
}
