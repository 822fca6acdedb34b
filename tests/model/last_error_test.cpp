// What a host learns after Read and Write: LastError gives the one-sentence reason of the last
// failure (empty after a success), Diagnostics what the last read went past.
#include <gtest/gtest.h>

#include <fstream>

#include "kelda/platform/automation/bstr.h"
#include "kelda/platform/storage/compound_file.h"
#include "tests/support/cfb_builder.h"
#include "tests/support/dispatch.h"
#include "tests/support/not_workbooks.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

// Asks the control anew on every call, because the text is replaced by the next Read or Write.
std::u16string lastError(IDispatch* ctl) {
  return invoke(ctl, u"LastError").asString();
}

TEST(LastError, IsAdditionAfterTheControlsMembers) {
  Ref<IDispatch> ctl = create(u"Kelda.KeldaCtrl.2");
  // The ids are part of the contract with hosts: one that has stored the number 40 instead of
  // looking up the name would reach another member if the order changed.
  EXPECT_EQ(idOf(ctl.get(), u"LastError"), 40);
  EXPECT_EQ(idOf(ctl.get(), u"Diagnostics"), 41);
  EXPECT_EQ(lastError(ctl.get()), u"");
  EXPECT_FALSE(put(ctl.get(), u"LastError", S(u"x")).ok());  // read only
}

TEST(LastError, NamesWhatAFileIsWhenItIsNoWorkbook) {
  const auto dir = scratchDir("last_error_not_workbook");
  Ref<IDispatch> ctl = create(u"Kelda.KeldaCtrl.2");
  // One control reads all the files in turn, so each failure must replace the sentence of the one
  // before.
  for (const NotWorkbook& file : notWorkbooks()) {
    SCOPED_TRACE(file.name);
    const auto path = dir / file.name;
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before Read opens it.
    std::ofstream(path, std::ios::binary) << file.bytes;
    EXPECT_FALSE(invoke(ctl.get(), u"Read", {S(path.u16string())}).asBool());
    const std::string expected = path.string() + ": " + file.sentence;
    // The comparison covers the path and the sentence only; further detail may follow them.
    EXPECT_EQ(toUtf8(lastError(ctl.get())).substr(0, expected.size()), expected);
  }
}

// Successes and failures alternate on one control, so a reason left over from an earlier step
// would be noticed.
TEST(LastError, EmptiesAfterASuccessAndSaysWhyAWriteFailed) {
  const auto dir = scratchDir("last_error_write");
  Ref<IDispatch> ctl = create(u"Kelda.KeldaCtrl.2");
  invoke(ctl.get(), u"InitContent");
  const std::u16string good = (dir / "good.xls").u16string();
  EXPECT_TRUE(invoke(ctl.get(), u"Write", {S(good)}).asBool());
  EXPECT_EQ(lastError(ctl.get()), u"");
  const std::u16string nowhere = (dir / "no such folder" / "x.xls").u16string();
  EXPECT_FALSE(invoke(ctl.get(), u"Write", {S(nowhere)}).asBool());
  const std::u16string why = lastError(ctl.get());
  EXPECT_NE(why.find(u"cannot create"), std::u16string::npos) << toUtf8(why);
  EXPECT_NE(why.find(nowhere), std::u16string::npos) << toUtf8(why);
  EXPECT_FALSE(invoke(ctl.get(), u"Read", {S(u"")}).asBool());
  // With no name given there is no path to put in front, unlike the missing file below.
  EXPECT_EQ(lastError(ctl.get()), u"no file name was given");
  EXPECT_TRUE(invoke(ctl.get(), u"Read", {S(good)}).asBool());
  EXPECT_EQ(lastError(ctl.get()), u"");
  EXPECT_FALSE(invoke(ctl.get(), u"Read", {S((dir / "missing.xls").u16string())}).asBool());
  EXPECT_EQ(lastError(ctl.get()), (dir / "missing.xls").u16string() + u": no such file");
}

TEST(LastError, DiagnosticsListWhatTheReadMended) {
  const auto dir = scratchDir("last_error_diagnostics");
  Ref<IDispatch> ctl = create(u"Kelda.KeldaCtrl.2");
  invoke(ctl.get(), u"InitContent");
  const auto written = dir / "written.xls";
  ASSERT_TRUE(invoke(ctl.get(), u"Write", {S(written.u16string())}).asBool());
  auto file = storage::CompoundFile::openFile(written.string());
  ASSERT_TRUE(file);
  // The same workbook stream in a file whose unused DIFAT slot holds garbage.
  CfbImage image = CfbBuilder().stream(u"Workbook", *file->readStream(u"Workbook")).build();
  // The DIFAT in a compound file's header starts at 0x4C and has 109 slots of four bytes. Slot 100
  // is at 76 + 400 = 476, inside the 512-byte header, and a file this small needs just the first
  // slots, so the stream can still be found.
  image.put32(0x4C + 4 * 100, 0xABCDEF);
  const auto mended = dir / "mended.xls";
  std::ofstream(mended, std::ios::binary) << image.bytes;

  // The read must succeed despite the garbage; the damage is reported as a diagnostic and not as a
  // failure.
  ASSERT_TRUE(invoke(ctl.get(), u"Read", {S(mended.u16string())}).asBool());
  Ref<IDispatch> diagnostics = invoke(ctl.get(), u"Diagnostics").object();
  ASSERT_TRUE(diagnostics);
  ASSERT_EQ(invoke(diagnostics.get(), u"Count").asInt(), 1);
  EXPECT_NE(invoke(diagnostics.get(), u"Item", {I(0)}).asString().find(u"unused slots"),
            std::u16string::npos);
  // With one entry, index 1 is the first one past the end.
  EXPECT_EQ(invoke(diagnostics.get(), u"Item", {I(1)}).scode, DISP_E_BADINDEX);

  ASSERT_TRUE(invoke(ctl.get(), u"Read", {S(written.u16string())}).asBool());
  // The object fetched after the previous read is asked again here: it follows the control's
  // latest read, and an undamaged file leaves it empty.
  EXPECT_EQ(invoke(diagnostics.get(), u"Count").asInt(), 0);
}

}  // namespace
}  // namespace kelda::test
