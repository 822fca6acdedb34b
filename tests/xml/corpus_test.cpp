// The export of every corpus file the reader reads is well-formed XML, as Python's
// ElementTree parses it, with one Worksheet per sheet read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "kelda/platform/automation/variant.h"
#include "tests/support/paths.h"
#include "tests/xml/showcase.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

// Exports the whole corpus first, listing each output path and its sheet count in expected.txt,
// then has one Python run check the whole list.
TEST(XmlCorpus, EveryExportParses) {
  const auto files = corpusFiles();
  if (files.empty()) GTEST_SKIP() << "no corpus";
  if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  const fs::path dir = scratchDir("xml_corpus");
  std::ofstream list(dir / "expected.txt");
  size_t exported = 0;
  for (const fs::path& file : files) {
    Ref<CKeldaCtrl> ctl = make<CKeldaCtrl>();
    bool read = false;
    try {
      read = ctl->Read(automation::Variant::fromString(file.u16string()));
    } catch (const std::exception&) {
      // A throw and a false return both leave the file out of the list.
      continue;  // the reader's own tests judge what it refuses
    }
    if (!read) continue;
    const fs::path out = dir / (file.stem().string() + ".xml");
    std::ofstream(out, std::ios::binary) << ctl->writeXml();
    list << out.string() << '\t' << ctl->Worksheets()->Count() << '\n';
    ++exported;
  }
  // Python reads this list below, and until the close its last lines may still be in the stream's
  // buffer.
  list.close();
  // With nothing exported the list is empty and the script would pass without checking a file.
  ASSERT_GT(exported, 0u);
  const fs::path script = dir / "parse.py";
  // The temporary stream closes at the end of this statement, so the script is complete before it
  // is run.
  std::ofstream(script) << R"(import sys, xml.etree.ElementTree as ET
ns = '{urn:schemas-microsoft-com:office:spreadsheet}'
bad = 0
for line in open(sys.argv[1], encoding='utf-8'):
    path, sheets = line.rstrip('\n').split('\t')
    try:
        root = ET.parse(path).getroot()
        found = len(root.findall(ns + 'Worksheet'))
        if root.tag != ns + 'Workbook' or found != int(sheets):
            print(path, 'has', found, 'worksheets, expected', sheets); bad += 1
    except ET.ParseError as e:
        print(path, e); bad += 1
sys.exit(1 if bad else 0)
)";
  const std::string command = "/usr/bin/python3 '" + script.string() + "' '" +
                              (dir / "expected.txt").string() + "' > '" +
                              (dir / "report.txt").string() + "' 2>&1";
  // The script exits with 1 on a finding; its output and errors, both sent to report.txt, become
  // the failure message.
  EXPECT_EQ(std::system(command.c_str()), 0) << readFile(dir / "report.txt");
}

}  // namespace
}  // namespace kelda::test
