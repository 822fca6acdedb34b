// Prints the tokens Apache POI's formula parser makes of each line of standard input, in a
// workbook of three sheets (Sheet1, My Sheet, Sheet3) and two names (Rate, Table): the line,
// a tab and the token bytes in hex (the array data after the tokens), or "error".
import org.apache.poi.hssf.usermodel.*;
import org.apache.poi.hssf.model.HSSFFormulaParser;
import org.apache.poi.ss.formula.FormulaType;
import org.apache.poi.ss.formula.ptg.Ptg;
import java.io.*;
public class PoiTokens {
  public static void main(String[] a) throws Exception {
    BufferedReader in = new BufferedReader(new InputStreamReader(System.in, "UTF-8"));
    String line;
    while ((line = in.readLine()) != null) {
      HSSFWorkbook wb = new HSSFWorkbook();
      wb.createSheet("Sheet1");
      wb.createSheet("My Sheet");
      wb.createSheet("Sheet3");
      HSSFName n1 = wb.createName(); n1.setNameName("Rate"); n1.setRefersToFormula("Sheet1!$A$1");
      HSSFName n2 = wb.createName(); n2.setNameName("Table"); n2.setRefersToFormula("Sheet1!$B$1");
      try {
        Ptg[] p = HSSFFormulaParser.parse(line, wb, FormulaType.CELL, 0);
        int size = Ptg.getEncodedSize(p);
        byte[] b = new byte[size];
        Ptg.serializePtgs(p, b, 0);
        StringBuilder s = new StringBuilder();
        for (byte x : b) s.append(String.format("%02X ", x));
        System.out.println(line + "\t" + s.toString().trim());
      } catch (Exception e) { System.out.println(line + "\terror " + e.getMessage()); }
    }
  }
}
