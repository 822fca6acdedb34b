// Peer readers open every corpus file we wrote back: xlrd and POI report the same
// sheets, cell values and formatting (fonts, number formats, fills, borders, column
// widths, row heights, merged ranges) as our reader reads from the original;
// LibreOffice and Gnumeric, converting the written files, the same sheets and values.
// LibreOffice also imports our XML export of a few corpus files with our values.
// A peer that is not installed is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_set>

#include "kelda/control/control.h"
#include "tests/roundtrip/corpus.h"
#include "tests/roundtrip/facts.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

namespace fs = std::filesystem;

struct Dump {
  bool seen = false;
  std::string error;
  std::unordered_set<std::string> lines;
};

std::string categoryOf(const std::string& line) {
  return line.substr(0, line.find('\t'));
}

// A peer's output by file name: the lines after each "file\t<path>" line.
std::map<std::string, Dump> parseDump(const std::string& text) {
  std::map<std::string, Dump> out;
  Dump* current = nullptr;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string category = categoryOf(line);
    if (category == "file") {
      current = &out[fs::path(line.substr(5)).filename().string()];
      current->seen = true;
    } else if (current && category == "error") {
      current->error = line.substr(6);
    } else if (current) {
      current->lines.insert(withoutBuiltInFormatText(line));
    }
  }
  return out;
}

// Differences a peer shows by design or by its own fault, per file and category,
// tolerated (and reported) instead of failing. An entry that no longer matches a
// difference fails, so that the list stays true.
struct Exception {
  const char* peer;
  const char* file;
  const char* category;
  const char* reason;
};
const std::vector<Exception> kExceptions = {
    // A BIFF8 BOUNDSHEET naming its sheet with 55 characters: LibreOffice cuts it to 31.
    {"LibreOffice", "poi__BOOK_in_capitals.xls", "sheet", "name cut to 31 characters"},
    // The first sheet's table starts with <Row ss:Index="2">: LibreOffice's import puts
    // that row at row 1 (the later rows' ss:Index it follows).
    {"LibreOffice (XML)", "poi__15228.xls", "cell", "first Row's ss:Index not followed"},
};

// The double of a "cell" line's "n:" value, or NaN.
double numberOf(const std::string& line) {
  size_t at = line.rfind("\tn:");
  return at == std::string::npos
             ? std::nan("")
             : std::bit_cast<double>(std::stoull(line.substr(at + 3), nullptr, 16));
}

// Takes a peer's number within `tolerance` (relative) of ours at the same place as ours.
void acceptNearNumbers(const std::vector<std::string>& facts, Dump& theirs, double tolerance) {
  std::unordered_map<std::string, std::string> byPlace;
  for (const auto& line : theirs.lines)
    if (line.rfind("cell\t", 0) == 0) byPlace[line.substr(0, line.rfind('\t'))] = line;
  for (const auto& line : facts) {
    auto found = byPlace.find(line.substr(0, line.rfind('\t')));
    if (line.rfind("cell\t", 0) != 0 || found == byPlace.end() || found->second == line) continue;
    double a = numberOf(line), b = numberOf(found->second);
    if (std::fabs(a - b) <= tolerance * std::fabs(a)) {
      theirs.lines.erase(found->second);
      theirs.lines.insert(line);
    }
  }
}

void compare(const std::string& peer, const std::string& dumpText,
             const std::set<std::string>& categories, const std::set<std::string>& oneWay,
             double tolerance = 0, const std::vector<WrittenFile>& corpus = writtenCorpus()) {
  auto dumps = parseDump(dumpText);
  std::map<std::string, std::pair<size_t, size_t>> tally;  // category -> matched, expected
  size_t files = 0, matchingFiles = 0;
  std::set<const Exception*> used;
  for (const auto& file : corpus) {
    auto found = dumps.find(file.name);
    auto exception = [&](const std::string& category) {
      auto it = std::find_if(kExceptions.begin(), kExceptions.end(), [&](const Exception& x) {
        return x.peer == peer && x.file == file.name && x.category == category;
      });
      if (it != kExceptions.end()) used.insert(&*it);
      return it != kExceptions.end();
    };
    if ((found == dumps.end() || !found->second.error.empty()) && exception("open")) continue;
    if (found == dumps.end() || !found->second.error.empty()) {
      ADD_FAILURE() << peer << " cannot open " << file.name << ": "
                    << (found == dumps.end() ? "no output" : found->second.error);
      continue;
    }
    ++files;
    Dump& theirs = found->second;
    if (tolerance > 0) acceptNearNumbers(file.facts, theirs, tolerance);
    std::map<std::string, std::vector<std::string>> differences;  // by category
    std::unordered_set<std::string> ours;
    for (const auto& line : file.facts) {
      std::string category = categoryOf(line);
      if (!categories.count(category)) continue;
      ours.insert(line);
      bool match = theirs.lines.count(line) > 0;
      tally[category].first += match;
      tally[category].second++;
      if (!match) differences[category].push_back("ours only:   " + line);
    }
    for (const auto& line : theirs.lines) {
      std::string category = categoryOf(line);
      if (categories.count(category) && !oneWay.count(category) && !ours.count(line))
        differences[category].push_back(peer + " only: " + line);
    }
    if (differences.empty()) ++matchingFiles;
    std::string report;
    size_t shown = 0;
    for (auto& [category, lines] : differences) {
      if (exception(category)) continue;
      std::sort(lines.begin(), lines.end());
      for (size_t i = 0; i < lines.size() && shown < 8; ++i, ++shown)
        report += "\n    " + lines[i].substr(0, 240);
      if (lines.size() > 4)
        report += "\n    ... " + std::to_string(lines.size()) + " " + category + " differences";
    }
    if (!report.empty()) ADD_FAILURE() << peer << " reads " << file.name << " otherwise:" << report;
  }
  for (const auto& e : kExceptions)
    if (e.peer == peer && !used.count(&e))
      ADD_FAILURE() << "stale exception: " << e.peer << " " << e.file << " " << e.category;
  std::printf("%s: %zu of %zu files opened, %zu match in full;", peer.c_str(), files, corpus.size(),
              matchingFiles);
  for (const auto& [category, counts] : tally)
    std::printf(" %s %zu/%zu", category.c_str(), counts.first, counts.second);
  std::printf("\n");
}

std::string fileList(const std::vector<WrittenFile>& files) {
  std::string out;
  for (const auto& f : files) out += " '" + f.written.string() + "'";
  return out;
}

const std::set<std::string> kAll = {"sheet", "cell", "at", "xf", "col", "row", "merged"};
const std::set<std::string> kValues = {"sheet", "cell"};

bool haveProgram(const std::string& program) {
  std::string out;
  return runCommand("command -v " + program + " >/dev/null 2>&1", out) == 0;
}

TEST(RoundTripPeers, XlrdReadsWhatWasRead) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  std::string out;
  if (runCommand("/usr/bin/python3 -c 'import xlrd' 2>/dev/null", out) != 0)
    GTEST_SKIP() << "xlrd absent";
  ASSERT_EQ(runCommand("/usr/bin/python3 " KELDA_SOURCE_DIR "/tests/roundtrip/xlrd_facts.py" +
                           fileList(writtenCorpus()),
                       out),
            0);
  compare("xlrd", out, kAll, {});
}

TEST(RoundTripPeers, PoiReadsWhatWasRead) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  const std::string poi = "/usr/share/java/poi.jar";
  if (!fs::exists(poi) || !haveProgram("javac") || !haveProgram("java"))
    GTEST_SKIP() << "POI or a JDK absent";
  const std::string cp =
      poi +
      ":/usr/share/java/commons-collections4.jar:/usr/share/java/commons-math3.jar:"
      "/usr/share/java/commons-codec.jar:/usr/share/java/commons-io.jar:"
      "/usr/share/java/log4j-api.jar";
  const fs::path dir = scratchDir("roundtrip_poi");
  std::string out;
  ASSERT_EQ(runCommand("javac -nowarn -cp " + cp + " -d " + dir.string() +
                           " " KELDA_SOURCE_DIR "/tests/roundtrip/PoiFacts.java 2>&1",
                       out),
            0)
      << out;
  ASSERT_EQ(runCommand("java -cp " + cp + ":" + dir.string() + " PoiFacts" +
                           fileList(writtenCorpus()) + " 2>/dev/null",
                       out),
            0);
  // POI reports every column's width and every row it holds, not only the records'.
  compare("POI", out, kAll, {"col", "row"});
}

// The written corpus written again with a password (RC4 CryptoAPI): POI, given the password,
// reads the same as from the files written plain.
TEST(RoundTripPeers, PoiReadsWhatWasWrittenWithAPassword) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  const std::string poi = "/usr/share/java/poi.jar";
  if (!fs::exists(poi) || !haveProgram("javac") || !haveProgram("java"))
    GTEST_SKIP() << "POI or a JDK absent";
  const std::string cp =
      poi +
      ":/usr/share/java/commons-collections4.jar:/usr/share/java/commons-math3.jar:"
      "/usr/share/java/commons-codec.jar:/usr/share/java/commons-io.jar:"
      "/usr/share/java/log4j-api.jar";
  const fs::path dir = scratchDir("roundtrip_poi_password");
  const std::u16string password = u"round trip";
  std::vector<WrittenFile> encrypted;
  {
    std::ofstream list(dir / "files.tsv", std::ios::binary);
    for (const WrittenFile& f : writtenCorpus()) {
      auto ctl = make<CKeldaCtrl>();
      if (!ctl->read(fromUtf8(f.written.string()))) continue;
      WrittenFile copy = f;
      copy.written = dir / f.written.filename();
      ASSERT_TRUE(ctl->write(fromUtf8(copy.written.string()), password)) << f.name;
      list << copy.written.string() << "\tround trip\n";
      encrypted.push_back(std::move(copy));
    }
  }
  std::string out;
  ASSERT_EQ(runCommand("javac -nowarn -cp " + cp + " -d " + dir.string() +
                           " " KELDA_SOURCE_DIR "/tests/roundtrip/PoiFacts.java " KELDA_SOURCE_DIR
                           "/tests/crypto/PoiWithPassword.java 2>&1",
                       out),
            0)
      << out;
  ASSERT_EQ(runCommand("java -cp " + cp + ":" + dir.string() + " PoiWithPassword " +
                           (dir / "files.tsv").string() + " 2>/dev/null",
                       out),
            0);
  EXPECT_EQ(encrypted.size(), writtenCorpus().size());
  compare("POI", out, kAll, {"col", "row"}, 0, encrypted);
}

TEST(RoundTripPeers, LibreOfficeConvertsWhatWasRead) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  if (!haveProgram("soffice")) GTEST_SKIP() << "LibreOffice absent";
  const fs::path dir = scratchDir("roundtrip_libreoffice");
  std::string out;
  // One soffice for all files; the xlsx it writes keeps values unformatted.
  runCommand("cd '" + dir.string() + "' && HOME='" + dir.string() +
                 "' timeout 600 soffice -env:UserInstallation=file://" +
                 (dir / "profile").string() +
                 " --headless --norestore --convert-to xlsx --outdir '" + (dir / "xlsx").string() +
                 "'" + fileList(writtenCorpus()) + " >/dev/null 2>&1",
             out);
  std::string converted;
  for (const auto& f : writtenCorpus()) {
    fs::path xlsx = dir / "xlsx" / f.written.filename().replace_extension(".xlsx");
    if (fs::exists(xlsx)) converted += " '" + xlsx.string() + "'";
  }
  ASSERT_EQ(
      runCommand("/usr/bin/python3 " KELDA_SOURCE_DIR "/tests/roundtrip/converted_facts.py xlsx" +
                     converted,
                 out),
      0);
  // LibreOffice's xlsx export rounds the last bits of some doubles.
  compare("LibreOffice", out, kValues, {}, 1e-14);
}

TEST(RoundTripPeers, GnumericConvertsWhatWasRead) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  if (!haveProgram("ssconvert")) GTEST_SKIP() << "Gnumeric absent";
  const fs::path dir = scratchDir("roundtrip_gnumeric");
  std::string out, converted;
  // One ssconvert per file, two at a time, to Gnumeric's own format (values unformatted).
  for (const auto& f : writtenCorpus())
    converted += " '" + (dir / f.written.filename()).replace_extension(".gnumeric").string() + "'";
  runCommand("cd '" + writtenCorpus().front().written.parent_path().string() +
                 "' && ls *.xls | xargs -P2 -I{} sh -c 'timeout 120 ssconvert \"{}\" \"" +
                 dir.string() + "/$(basename \"{}\" .xls).gnumeric\" >/dev/null 2>&1'",
             out);
  ASSERT_EQ(runCommand("/usr/bin/python3 " KELDA_SOURCE_DIR
                       "/tests/roundtrip/converted_facts.py gnumeric" +
                           converted,
                       out),
            0);
  compare("Gnumeric", out, kValues, {});
}

// LibreOffice imports our XML export of a few corpus files with our values: every
// value but those under a merged range (the export leaves them out); formulas, which
// the export carries and the facts leave out, may add cells.
TEST(RoundTripPeers, LibreOfficeImportsTheXmlExport) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  if (!haveProgram("soffice")) GTEST_SKIP() << "LibreOffice absent";
  static const std::set<std::string> kFiles = {"freexl__testcase1.xls", "parseexcel__Test97J.xls",
                                               "poi__Simple.xls",       "poi__SimpleMultiCell.xls",
                                               "poi__TestUnicode.xls",  "poi__15228.xls"};
  const fs::path dir = scratchDir("roundtrip_xml_libreoffice");
  std::vector<WrittenFile> files;
  std::string exported, converted, out;
  for (const auto& f : writtenCorpus()) {
    if (!kFiles.count(f.name)) continue;
    auto ctl = make<CKeldaCtrl>();
    ASSERT_EQ(ctl->read(fromUtf8(f.original.string())).outcome, biff::ReadOutcome::Read);
    const fs::path xml = (dir / f.name).replace_extension(".xml");
    std::ofstream(xml, std::ios::binary) << ctl->writeXml();
    exported += " '" + xml.string() + "'";
    converted += " '" + (dir / "xlsx" / f.name).replace_extension(".xlsx").string() + "'";
    WrittenFile values = f;
    std::erase_if(values.facts, [&](const std::string& line) {
      if (line.rfind("sheet\t", 0) == 0) return false;
      if (line.rfind("cell\t", 0) != 0) return true;
      std::istringstream in(line.substr(5));
      size_t s;
      int32_t r, c;
      in >> s >> r >> c;
      for (const auto& m : ctl->workbook().worksheets.at(s)->mergedCells().elements())
        if (r >= m->FirstRow() && r <= m->LastRow() && c >= m->FirstCol() && c <= m->LastCol() &&
            (r != m->FirstRow() || c != m->FirstCol()))
          return true;
      return false;
    });
    files.push_back(std::move(values));
  }
  ASSERT_EQ(files.size(), kFiles.size());
  runCommand(
      "cd '" + dir.string() + "' && HOME='" + dir.string() +
          "' timeout 300 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
          " --headless --norestore --infilter='MS Excel 2003 XML' --convert-to xlsx --outdir '" +
          (dir / "xlsx").string() + "'" + exported + " >/dev/null 2>&1",
      out);
  ASSERT_EQ(
      runCommand("/usr/bin/python3 " KELDA_SOURCE_DIR "/tests/roundtrip/converted_facts.py xlsx" +
                     converted,
                 out),
      0);
  compare("LibreOffice (XML)", out, kValues, {"cell"}, 1e-14, files);
}

}  // namespace
}  // namespace kelda::test
