// Runs PoiFacts (tests/roundtrip) over encrypted files, each with its password set the way
// POI decrypts HSSF files (Biff8EncryptionKey). The argument is a file of lines
// "path<TAB>password"; an empty password leaves POI to try the default one.
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import org.apache.poi.hssf.record.crypto.Biff8EncryptionKey;

public class PoiWithPassword {
  public static void main(String[] args) throws Exception {
    for (String line : Files.readAllLines(Paths.get(args[0]), StandardCharsets.UTF_8)) {
      int tab = line.indexOf('\t');
      String password = line.substring(tab + 1);
      Biff8EncryptionKey.setCurrentUserPassword(password.isEmpty() ? null : password);
      PoiFacts.main(new String[] {line.substring(0, tab)});
    }
  }
}
