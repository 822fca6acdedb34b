#include "tests/support/not_workbooks.h"

#include "tests/support/cfb_builder.h"

namespace kelda::test {

const std::vector<NotWorkbook>& notWorkbooks() {
  // Built on the first call, compound file included, and shared by later calls, so the returned
  // reference stays valid until the program ends. In random.bin the first two bytes, 06 17, read
  // little-endian as record 0x1706, the number its sentence names. The sentence for letter.doc
  // lists the streams with the shortest name first, not in the order they are added here.
  static const std::vector<NotWorkbook> files = {
      {"empty.xls", "", "not a workbook: the file is empty"},
      {"table.xls", "<html><body><table><tr><td>1</td></tr></table></body></html>\n",
       "not a workbook: it is an HTML page (a table saved with a spreadsheet's name); open it as "
       "a web page"},
      {"broken.xml",
       "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">"
       "<Worksheet>",
       "not a workbook: it is an XML Spreadsheet 2003 file that does not parse (the XML is not "
       "well formed at line 2: "},
      {"note.xml", "<?xml version=\"1.0\"?>\n<note>hello</note>\n",
       "not a workbook: it is an XML document that is no XML Spreadsheet 2003 workbook"},
      {"book.xlsx",
       std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + "[Content_Types].xml ... xl/workbook.xml",
       "not a workbook: it is an Excel workbook of the Office Open XML format (.xlsx, a zip "
       "archive); save it as .xls to read it"},
      {"book.xlsm",
       std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + "xl/workbook.xml ... xl/vbaProject.bin",
       "not a workbook: it is an Excel macro-enabled workbook (.xlsm, a zip archive); save it as "
       ".xls to read it"},
      {"sheet.ods",
       std::string("PK\x03\x04\x14\0\0\0\0\0", 10) +
           "mimetypeapplication/vnd.oasis.opendocument.spreadsheet",
       "not a workbook: it is an OpenDocument spreadsheet (.ods, a zip archive); save it as .xls "
       "to read it"},
      {"data.csv", "name,amount\nbread,2.50\n",
       "not a workbook: it is a text file of comma-separated values (CSV)"},
      {"data.tsv", "\xEF\xBB\xBFname\tamount\nbread\t2.50\n",
       "not a workbook: it is a text file of tab-separated values (TSV)"},
      {"letter.doc",
       CfbBuilder()
           .stream(u"WordDocument", std::string(5000, 'w'))
           .stream(u"1Table", std::string(100, 't'))
           .stream(u"\x05SummaryInformation", std::string(200, 's'))
           .build()
           .bytes,
       "not a workbook: it is a Word document (its compound file holds the streams \"1Table\", "
       "\"WordDocument\", \"\\u0005SummaryInformation\" and no Workbook or Book stream)"},
      {"random.bin", std::string("\x06\x17\xFE\x01\x93\x00\x42\x8C\x11\x00\xF0\x9A", 12),
       "not a workbook: the first record 0x1706 is not a BOF (expected 0x0009, 0x0209, 0x0409 or "
       "0x0809)"},
  };
  return files;
}

}  // namespace kelda::test
