// What a file holds that is not read is said: by `info` in both forms, by `convert` on one
// line, and by a control's Write through its Diagnostics.
#include <gtest/gtest.h>

#include <fstream>

#include "kelda/control/control.h"
#include "kelda/drawing/comment.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/paths.h"
#include "tests/support/record_builder.h"
#include "tests/tools/run_tool.h"

namespace kelda::test {
namespace {

// A plain BIFF8 file of one sheet holding a number, a data-validation rule and an embedded
// chart (whose own records are its series cache).
std::string writeFixture(const std::filesystem::path& dir) {
  RecordBuilder b;
  const uint32_t sheetAt = 20 + 4 + 12 + 4;  // the globals: BOF, BOUNDSHEET, EOF
  b.bof8(0x0005).begin(0x0085).u32(sheetAt).u8(0).u8(0).string8(u"Data", true).end().eof();
  b.bof8(0x0010);
  b.begin(0x0203).u16(0).u16(0).u16(15).f64(4.5).end();
  b.begin(0x01B2).zeros(14).u32(1).end();  // DVAL
  b.begin(0x01BE).zeros(20).end();         // DV
  b.bof8(0x0020).begin(0x0203).u16(0).u16(0).u16(0).f64(7).end().eof();
  b.eof();
  const std::string path = (dir / "unkept.xls").string();
  std::ofstream(path, std::ios::binary) << b.str();
  return path;
}

TEST(UnkeptCommand, ConvertAndXmlSayWhatIsNotWritten) {
  auto dir = scratchDir("unkept_convert");
  const std::string input = writeFixture(dir);
  for (const char* to : {"xls", "xml", "csv"}) {
    const std::string output = (dir / (std::string("out.") + to)).string();
    ToolRun run = runTool("convert " + shellQuoted(input) + " -o " + shellQuoted(output));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "kelda: " + input + ": not written: a chart, a data-validation rule\n")
        << to;
  }
  // The XML export says the same, to a file or to standard output.
  for (const std::string& to : {" -o " + shellQuoted((dir / "x.xml").string()), std::string()}) {
    ToolRun xml = runTool("xml " + shellQuoted(input) + to);
    ASSERT_EQ(xml.exitCode, 0) << xml.err;
    EXPECT_EQ(xml.err, "kelda: " + input + ": not written: a chart, a data-validation rule\n");
  }
  // A file that holds nothing of the kind gets no such line.
  const std::string plain = (dir / "out.xls").string();
  ToolRun again =
      runTool("convert " + shellQuoted(plain) + " -o " + shellQuoted((dir / "again.xls").string()));
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.err.find("not written"), std::string::npos) << again.err;
}

TEST(UnkeptCommand, InfoListsWhatIsNotKept) {
  auto dir = scratchDir("unkept_info");
  const std::string input = writeFixture(dir);
  ToolRun text = runTool("info " + shellQuoted(input));
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("  not kept:       a chart, a data-validation rule\n"), std::string::npos)
      << text.out;
  ToolRun json = runTool("info --json " + shellQuoted(input));
  ASSERT_EQ(json.exitCode, 0) << json.err;
  for (const char* part :
       {"\"notKept\": {\"chartSheets\": 0, \"charts\": 1, \"dataValidationRules\": 1, "
        "\"conditionalFormatRules\": 0,",
        "\"webQueries\": 0}", "\"notKeptText\": \"a chart, a data-validation rule\""})
    EXPECT_NE(json.out.find(part), std::string::npos) << part << "\n" << json.out;
}

TEST(UnkeptCommand, WriteReportsItThroughTheDiagnostics) {
  auto dir = scratchDir("unkept_write");
  const std::string input = writeFixture(dir);
  auto ctl = make<CKeldaCtrl>();
  ASSERT_TRUE(ctl->read(fromUtf8(input)));
  ASSERT_TRUE(ctl->write(fromUtf8((dir / "out.xls").string())));
  ASSERT_EQ(ctl->Diagnostics()->Count(), 1);
  EXPECT_EQ(ctl->Diagnostics()->Item(0), u"not written: a chart, a data-validation rule");
  // What is written is read back without them.
  ASSERT_TRUE(ctl->read(fromUtf8((dir / "out.xls").string())));
  EXPECT_TRUE(ctl->workbook().unkept.empty()) << ctl->workbook().unkept.summary();
  ASSERT_TRUE(ctl->write(fromUtf8((dir / "again.xls").string())));
  EXPECT_EQ(ctl->Diagnostics()->Count(), 0);
}

// A workbook with two pictures on its sheet and a comment: the XML export says it leaves the
// pictures out (the format has none), on its line and in WriteXML's Diagnostics; the BIFF8
// write keeps them and says nothing of them.
TEST(UnkeptCommand, XmlExportSaysItHasNoPictures) {
  auto dir = scratchDir("unkept_pictures");
  const std::string png =
      (std::filesystem::path(KELDA_SOURCE_DIR) / "tests/writer/data/gradient.png").string();
  auto ctl = make<CKeldaCtrl>();
  CWorksheet& sheet = ctl->workbook().worksheets.appendNew(u"Art");
  sheet.cells().store().putDouble(0, 0, 15, xlCellTypeFloat, 1);
  ASSERT_EQ(sheet.AddImage(fromUtf8(png), 0, 0, 1, 1, 0, 0, 0, 0), 0);
  ASSERT_EQ(sheet.AddImage(fromUtf8(png), 2, 2, 3, 3, 0, 0, 0, 0), 1);
  const std::string input = (dir / "art.xls").string();
  ASSERT_TRUE(ctl->write(fromUtf8(input)));
  EXPECT_EQ(ctl->Diagnostics()->Count(), 0);
  ctl->WriteXML();
  ASSERT_EQ(ctl->Diagnostics()->Count(), 1);
  EXPECT_EQ(ctl->Diagnostics()->Item(0), u"not written: 2 pictures");
  // Each export is the last operation: a workbook without pictures clears the warning.
  auto plain = make<CKeldaCtrl>();
  plain->workbook().worksheets.appendNew(u"Plain");
  plain->WriteXML();
  EXPECT_EQ(plain->Diagnostics()->Count(), 0);

  const struct {
    std::string command;
    std::string err;
  } cases[] = {
      {"xml " + shellQuoted(input), "kelda: " + input + ": not written: 2 pictures\n"},
      {"xml " + shellQuoted(input) + " -o " + shellQuoted((dir / "art.xml").string()),
       "kelda: " + input + ": not written: 2 pictures\n"},
      {"convert " + shellQuoted(input) + " -o " + shellQuoted((dir / "again.xml").string()),
       "kelda: " + input + ": not written: 2 pictures\n"},
      {"convert " + shellQuoted(input) + " -o " + shellQuoted((dir / "again.xls").string()), ""},
  };
  for (const auto& c : cases) {
    ToolRun run = runTool(c.command);
    ASSERT_EQ(run.exitCode, 0) << c.command << "\n" << run.err;
    EXPECT_EQ(run.err, c.err) << c.command;
  }
}

// The BIFF8 write keeps every comment a file can hold and says which it cannot (one below the
// 65,536 rows, a second on a cell), in its Diagnostics and on convert's line; the XML export
// holds them all and says nothing of them.
TEST(UnkeptCommand, Biff8WriteSaysWhichCommentsItCannotHold) {
  auto dir = scratchDir("unkept_comments");
  auto ctl = make<CKeldaCtrl>();
  CWorksheet& sheet = ctl->workbook().worksheets.appendNew(u"Notes");
  sheet.cells().store().putDouble(0, 0, 15, xlCellTypeFloat, 1);
  sheet.comments().append(make<CComment>(u"checked", 0, 0));
  sheet.comments().append(make<CComment>(u"on nothing", 4, 3));
  const std::string kept = (dir / "kept.xml").string();
  {
    std::ofstream out(kept, std::ios::binary);
    ctl->writeXml([&](std::string_view piece) { out << piece; });
  }
  EXPECT_EQ(ctl->Diagnostics()->Count(), 0);
  ASSERT_TRUE(ctl->write(fromUtf8((dir / "kept.xls").string())));
  EXPECT_EQ(ctl->Diagnostics()->Count(), 0) << toUtf8(ctl->Diagnostics()->Item(0));

  sheet.comments().append(make<CComment>(u"below the grid", 70000, 2));
  sheet.comments().append(make<CComment>(u"again on A1", 0, 0));
  ASSERT_TRUE(ctl->write(fromUtf8((dir / "notes.xls").string())));
  ASSERT_EQ(ctl->Diagnostics()->Count(), 1);
  EXPECT_EQ(ctl->Diagnostics()->Item(0),
            u"not written: a comment outside the 65,536 x 256 grid, a second comment on a cell");

  // A BIFF2 sheet with two notes on B1, which an old file may hold.
  RecordBuilder b;
  b.bofOld(0x0009, 2, 0x0010);
  for (std::string_view text : {"first", "second"})
    b.begin(0x001C).u16(0).u16(1).u16(uint16_t(text.size())).bytes(text).end();
  b.eof();
  const std::string twice = (dir / "twice.xls").string();
  std::ofstream(twice, std::ios::binary) << b.str();

  const struct {
    const std::string& input;
    const char* output;
    std::string err;
  } cases[] = {
      {kept, "kept.xls", ""},
      {kept, "kept.xml", ""},
      {twice, "twice.xls", "kelda: " + twice + ": not written: a second comment on a cell\n"},
  };
  for (const auto& c : cases) {
    ToolRun run = runTool("convert " + shellQuoted(c.input) + " -o " +
                          shellQuoted((dir / ("again-" + std::string(c.output))).string()));
    ASSERT_EQ(run.exitCode, 0) << c.output << "\n" << run.err;
    EXPECT_EQ(run.err, c.err) << c.output;
  }
}

}  // namespace
}  // namespace kelda::test
