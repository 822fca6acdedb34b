// Peer readers open every corpus file we wrote back: xlrd and POI report the same
// sheets, cell values and formatting (fonts, number formats, fills, borders, column
// widths, row heights, merged ranges) as our reader reads from the original;
// LibreOffice and Gnumeric, converting the written files, the same sheets, values and
// number of pictures per sheet.
// LibreOffice also imports our XML export of a few corpus files with our values.
// A peer that is not installed is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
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
      current->lines.insert(line);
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
    // Pictures LibreOffice leaves out of the original as well: one whose right edge lies
    // left of its left edge, one of no height.
    {"LibreOffice", "edr__Test_Issue_11573_BlankValues.xls", "picture",
     "picture turned inside out"},
    {"LibreOffice", "poi__50939.xls", "picture", "picture of no height"},
    // Written with a password, its 790 KB drawing group and the three sheet drawings after it:
    // POI 4.0.1's decrypting reader stops with "Unexpected end-of-file" inside an MSODRAWING,
    // while msoffcrypto-tool decrypts the same file and POI reads that copy in full.
    {"POI (password)", "poi__drawings.xls", "open", "POI's decryption ends early"},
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

// Peers that calculate the formulas of what they open (LibreOffice those it decides to,
// Gnumeric with --recalc) rather than show the cached results we wrote.
const std::set<std::string> kRecalculating = {"LibreOffice", "Gnumeric"};

// Why a recalculated formula may give another value than Excel cached, by design: by a part
// of its text (our reader's).
const std::pair<std::regex, const char*> kRecalculatedOtherwise[] = {
    {std::regex("\\b(NOW|TODAY|RAND|RANDBETWEEN)\\("),
     "volatile: NOW, TODAY and RAND give a new value at each calculation"},
    {std::regex("\\b(INFO|CELL)\\("), "INFO and CELL describe the program that calculates"},
    {std::regex("\\[[^\\]]+\\]"), "refers to another workbook, which the peer does not open"},
    {std::regex("\\b(INDIRECT|OFFSET)\\("), "INDIRECT and OFFSET are volatile in the peer"},
    {std::regex("#UNREADABLE!"), "tokens we cannot read: written as the cached value"},
};

struct Recalculation {
  size_t alike = 0;  // within 1e-9 of the cached value
  std::map<std::string, size_t> otherwise;
  std::vector<std::string> samples;
};

// Moves the differing cells at formula places of `theirs` out of the comparison into `r`:
// the peer calculated them.
void takeRecalculated(const WrittenFile& file, std::vector<std::string>& ours, Dump& theirs,
                      Recalculation& r) {
  std::unordered_map<std::string, std::string> byPlace;
  for (const auto& line : theirs.lines)
    if (line.rfind("cell\t", 0) == 0) byPlace[line.substr(5, line.rfind('\t') - 5)] = line;
  std::vector<std::string> kept;
  std::set<std::string> seen;
  auto judge = [&](const std::string& place, const std::string* mine) {
    auto formula = file.formulas.find(place);
    if (formula == file.formulas.end()) return false;
    seen.insert(place);
    auto found = byPlace.find(place);
    const std::string* other = found == byPlace.end() ? nullptr : &found->second;
    if (mine && other && *mine == *other) return false;
    if (other) theirs.lines.erase(*other);
    const double a = mine ? numberOf(*mine) : std::nan(""),
                 b = other ? numberOf(*other) : std::nan("");
    if (std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a))) {
      ++r.alike;
      return true;
    }
    std::string why = "differs";
    for (const auto& [pattern, reason] : kRecalculatedOtherwise)
      if (std::regex_search(formula->second, pattern)) {
        why = reason;
        break;
      }
    ++r.otherwise[why];
    if (why == "differs" && r.samples.size() < 40)
      r.samples.push_back(file.name + " " + place + " " + formula->second + ": ours " +
                          (mine ? mine->substr(mine->rfind('\t') + 1) : "none") + ", theirs " +
                          (other ? other->substr(other->rfind('\t') + 1) : "none"));
    return true;
  };
  for (const auto& line : ours) {
    if (line.rfind("cell\t", 0) == 0 && judge(line.substr(5, line.rfind('\t') - 5), &line))
      continue;
    kept.push_back(line);
  }
  for (const auto& [place, line] : byPlace)
    if (!seen.count(place)) judge(place, nullptr);
  ours = std::move(kept);
}

void compare(const std::string& peer, const std::string& dumpText,
             const std::set<std::string>& categories, const std::set<std::string>& oneWay,
             double tolerance = 0, const std::vector<WrittenFile>& corpus = writtenCorpus()) {
  auto dumps = parseDump(dumpText);
  std::map<std::string, std::pair<size_t, size_t>> tally;  // category -> matched, expected
  size_t files = 0, matchingFiles = 0;
  std::set<const Exception*> used;
  Recalculation recalculated;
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
    std::vector<std::string> facts = file.facts;
    withoutAssumedFormatTexts(facts, theirs.lines);
    if (tolerance > 0) acceptNearNumbers(facts, theirs, tolerance);
    if (kRecalculating.count(peer)) takeRecalculated(file, facts, theirs, recalculated);
    std::map<std::string, std::vector<std::string>> differences;  // by category
    std::unordered_set<std::string> ours;
    for (const auto& line : facts) {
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
  if (!kRecalculating.count(peer)) return;
  size_t otherwise = 0;
  for (const auto& [why, n] : recalculated.otherwise) otherwise += n;
  std::printf(
      "%s recalculated %zu formula cells to another value than the cached one (%zu alike "
      "within 1e-9):\n",
      peer.c_str(), otherwise, recalculated.alike);
  for (const auto& [why, n] : recalculated.otherwise) std::printf("  %zu: %s\n", n, why.c_str());
  for (const auto& s : recalculated.samples) std::printf("    %s\n", s.substr(0, 300).c_str());
}

std::string fileList(const std::vector<WrittenFile>& files, bool originals = false) {
  std::string out;
  for (const auto& f : files) out += " '" + (originals ? f.original : f.written).string() + "'";
  return out;
}

// The number-format string of every cell of a file in a peer's dump ("at" and "xf" lines)
// by "sheet<TAB>row<TAB>col", and the sheets' names by index.
struct CellFormats {
  std::map<std::string, std::string> byPlace;
  std::map<std::string, std::string> sheetNames;
};

std::map<std::string, CellFormats> cellFormats(const std::string& dump) {
  std::map<std::string, CellFormats> out;
  for (auto& [file, d] : parseDump(dump)) {
    CellFormats& f = out[file];
    std::map<std::string, std::string> texts;  // by cell format index
    std::vector<std::pair<std::string, std::string>> cells;
    for (const auto& line : d.lines) {
      const size_t first = line.find('\t') + 1, last = line.rfind('\t');
      if (line.rfind("at\t", 0) == 0) {
        cells.emplace_back(line.substr(first, last - first), line.substr(last + 1));
      } else if (line.rfind("sheet\t", 0) == 0) {
        const size_t tab = line.find('\t', first);
        f.sheetNames[line.substr(first, tab - first)] = line.substr(tab + 1);
      } else if (line.rfind("xf\t", 0) == 0) {
        const size_t index = line.find('\t', first), end = line.find('\t', index + 1);
        const size_t colon = line.find(':', index);
        texts[line.substr(first, index - first)] =
            colon < end ? line.substr(colon + 1, end - colon - 1) : "";
      }
    }
    for (const auto& [place, xf] : cells) f.byPlace[place] = texts[xf];
  }
  return out;
}

// Every cell's number-format string as a peer reads it from the original and from our
// written copy; files that differ are named with their first differences. A sheet is
// found in the copy by its name (a peer that skips chart sheets numbers the others
// differently where they are worksheets), else by its position.
void compareCellFormats(const std::string& peer, const std::string& original,
                        const std::string& written) {
  auto before = cellFormats(original), after = cellFormats(written);
  size_t cells = 0, files = 0, unresolved = 0;
  for (const auto& file : writtenCorpus()) {
    const CellFormats& a = before[file.name];
    const CellFormats& b = after[file.name];
    if (a.byPlace.empty()) continue;  // the peer cannot open the original
    ++files;
    std::map<std::string, std::string> positionOf;  // before's sheet index -> after's
    for (const auto& [index, name] : a.sheetNames) {
      positionOf[index] = index;
      for (const auto& [other, otherName] : b.sheetNames)
        if (otherName == name) positionOf[index] = other;
    }
    std::string report;
    size_t differences = 0;
    for (const auto& [place, text] : a.byPlace) {
      // A cell whose format the peer does not find in the original (BIFF2 cells naming an
      // XF the peer does not map, a damaged table) has nothing to keep.
      if (text.empty()) {
        ++unresolved;
        continue;
      }
      ++cells;
      const size_t tab = place.find('\t');
      // A cell the copy lacks (a blank the peer keeps in one file and not the other) is the
      // other tests' business.
      auto found = b.byPlace.find(positionOf[place.substr(0, tab)] + place.substr(tab));
      if (found == b.byPlace.end() || found->second == text) continue;
      if (++differences <= 3) report += "\n  " + place + ": " + text + " -> " + found->second;
    }
    EXPECT_EQ(differences, 0u) << peer << ": " << file.name << ", " << differences
                               << " cells change their number format:" << report;
  }
  std::printf("%s: the number formats of %zu cells in %zu files (%zu cells without one)\n",
              peer.c_str(), cells, files, unresolved);
}

const std::set<std::string> kAll = {"sheet", "cell", "at", "xf", "col", "row", "merged"};
const std::set<std::string> kValues = {"sheet", "cell"};
const std::set<std::string> kValuesAndPictures = {"sheet", "cell", "picture"};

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

// What PoiFacts.java prints for the files of a list (fileList).
std::string poiFacts(const std::string& files) {
  return runPoi({"tests/roundtrip/PoiFacts.java"}, "PoiFacts", files);
}

TEST(RoundTripPeers, PoiReadsWhatWasRead) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  if (!havePoi()) GTEST_SKIP() << "POI or a JDK absent";
  std::string out = poiFacts(fileList(writtenCorpus()));
  // POI reports every column's width and every row it holds, not only the records'.
  compare("POI", out, kAll, {"col", "row"});
}

// The written corpus written again with a password (RC4 CryptoAPI): POI, given the password,
// reads the same as from the files written plain.
TEST(RoundTripPeers, PoiReadsWhatWasWrittenWithAPassword) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  if (!havePoi()) GTEST_SKIP() << "POI or a JDK absent";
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
  const std::string out =
      runPoi({"tests/roundtrip/PoiFacts.java", "tests/crypto/PoiWithPassword.java"},
             "PoiWithPassword", " " + (dir / "files.tsv").string());
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(encrypted.size(), writtenCorpus().size());
  compare("POI (password)", out, kAll, {"col", "row"}, 0, encrypted);
}

TEST(RoundTripPeers, PoiSeesEveryCellsNumberFormatAsInTheOriginal) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  if (!havePoi()) GTEST_SKIP() << "POI or a JDK absent";
  compareCellFormats("POI", poiFacts(fileList(writtenCorpus(), true)),
                     poiFacts(fileList(writtenCorpus())));
}

TEST(RoundTripPeers, XlrdSeesEveryCellsNumberFormatAsInTheOriginal) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  std::string original, written;
  if (runCommand("/usr/bin/python3 -c 'import xlrd' 2>/dev/null", original) != 0)
    GTEST_SKIP() << "xlrd absent";
  const std::string script = "/usr/bin/python3 " KELDA_SOURCE_DIR "/tests/roundtrip/xlrd_facts.py";
  ASSERT_EQ(runCommand(script + fileList(writtenCorpus(), true), original), 0);
  ASSERT_EQ(runCommand(script + fileList(writtenCorpus()), written), 0);
  compareCellFormats("xlrd", original, written);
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
  compare("LibreOffice", out, kValuesAndPictures, {}, 1e-14);
}

// Gnumeric recalculates every formula (--recalc) and writes xlsx, which keeps the values
// it calculated beside the formulas.
TEST(RoundTripPeers, GnumericConvertsWhatWasRead) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  if (!haveProgram("ssconvert")) GTEST_SKIP() << "Gnumeric absent";
  const fs::path dir = scratchDir("roundtrip_gnumeric");
  std::string out, converted;
  // One ssconvert per file, two at a time.
  for (const auto& f : writtenCorpus())
    converted += " '" + (dir / f.written.filename()).replace_extension(".xlsx").string() + "'";
  runCommand("cd '" + writtenCorpus().front().written.parent_path().string() +
                 "' && ls *.xls | xargs -P2 -I{} sh -c 'timeout 120 ssconvert --recalc \"{}\" \"" +
                 dir.string() + "/$(basename \"{}\" .xls).xlsx\" >/dev/null 2>&1'",
             out);
  ASSERT_EQ(
      runCommand("/usr/bin/python3 " KELDA_SOURCE_DIR "/tests/roundtrip/converted_facts.py xlsx" +
                     converted,
                 out),
      0);
  compare("Gnumeric", out, kValuesAndPictures, {});
}

// Gnumeric recalculates the formulas we wrote to the values it calculates for the original
// file: every formula cell of every corpus file with formulas that it opens, within 1e-9,
// but for what is different at each calculation by design (kRecalculatedOtherwise) and the
// formulas we could only write as values. (The cached values of some originals are stale,
// saved by programs that do not calculate, so the original recalculated is the reference.)
TEST(RoundTripPeers, GnumericRecalculatesOurFormulasAsTheOriginals) {
  if (writtenCorpus().empty()) GTEST_SKIP() << "no corpus";
  if (!haveProgram("ssconvert")) GTEST_SKIP() << "Gnumeric absent";
  const fs::path dir = scratchDir("roundtrip_gnumeric_recalc");
  fs::create_directories(dir / "original");
  fs::create_directories(dir / "ours");
  std::string jobs, originals, ours, out;
  std::vector<const WrittenFile*> files;
  for (const auto& f : writtenCorpus()) {
    if (f.formulas.empty()) continue;
    files.push_back(&f);
    const std::string xlsx = fs::path(f.name).replace_extension(".xlsx").string();
    jobs += "'" + f.original.string() + "' '" + (dir / "original" / xlsx).string() + "'\n'" +
            f.written.string() + "' '" + (dir / "ours" / xlsx).string() + "'\n";
    originals += " '" + (dir / "original" / xlsx).string() + "'";
    ours += " '" + (dir / "ours" / xlsx).string() + "'";
  }
  ASSERT_FALSE(files.empty());
  std::ofstream(dir / "jobs.txt") << jobs;
  runCommand(
      "xargs -P2 -L1 sh -c 'timeout 120 ssconvert --recalc \"$0\" \"$1\" >/dev/null "
      "2>&1' < '" +
          (dir / "jobs.txt").string() + "'",
      out);
  std::string before, after;
  const std::string facts =
      "/usr/bin/python3 " KELDA_SOURCE_DIR "/tests/roundtrip/converted_facts.py xlsx";
  ASSERT_EQ(runCommand(facts + originals, before), 0);
  ASSERT_EQ(runCommand(facts + ours, after), 0);
  const auto theirs = parseDump(before), mine = parseDump(after);
  // The value of each formula cell: "sheet\trow\tcol" -> value.
  auto values = [](const Dump& d) {
    std::map<std::string, std::string> v;
    for (const auto& line : d.lines)
      if (line.rfind("cell\t", 0) == 0)
        v[line.substr(5, line.rfind('\t') - 5)] = line.substr(line.rfind('\t') + 1);
    return v;
  };
  size_t alike = 0, opened = 0;
  std::map<std::string, size_t> otherwise;
  std::vector<std::string> wrong;
  for (const WrittenFile* f : files) {
    auto a = theirs.find(f->name), b = mine.find(f->name);
    if (a == theirs.end() || !a->second.error.empty()) continue;  // Gnumeric cannot open it
    ++opened;
    if (b == mine.end() || !b->second.error.empty()) {
      wrong.push_back(f->name + ": Gnumeric cannot open what we wrote");
      continue;
    }
    const auto original = values(a->second), written = values(b->second);
    std::map<std::string, std::string> cached;
    for (const auto& line : f->facts)
      if (line.rfind("cell\t", 0) == 0)
        cached[line.substr(5, line.rfind('\t') - 5)] = line.substr(line.rfind('\t') + 1);
    auto near = [](const std::string& x, const std::string& y) {
      const double p = numberOf("\t" + x), q = numberOf("\t" + y);
      return x == y || std::fabs(p - q) <= 1e-9 * std::max(1.0, std::fabs(p));
    };
    for (const auto& [place, formula] : f->formulas) {
      auto x = original.find(place), y = written.find(place);
      const std::string vx = x == original.end() ? "none" : x->second;
      const std::string vy = y == written.end() ? "none" : y->second;
      if (near(vx, vy)) {
        ++alike;
        continue;
      }
      std::string why;
      for (const auto& [pattern, reason] : kRecalculatedOtherwise)
        if (why.empty() && std::regex_search(formula, pattern)) why = reason;
      auto excel = cached.find(place);
      if (why.empty() && excel != cached.end() && near(excel->second, vy))
        why = "ours gives Excel's cached value, Gnumeric's reading of the original does not";
      if (why.empty() && vx == "none")
        why =
            "Gnumeric gives the original's cell no value (commands of a macro sheet, which it "
            "does not run)";
      if (!why.empty()) {
        ++otherwise[why];
        continue;
      }
      wrong.push_back(f->name + " " + place + " " + formula + ": the original gives " + vx +
                      ", ours " + vy);
    }
  }
  std::printf("Gnumeric recalculated %zu files with formulas: %zu formula cells alike\n", opened,
              alike);
  for (const auto& [why, n] : otherwise) std::printf("  %zu otherwise: %s\n", n, why.c_str());
  std::string sample;
  for (size_t i = 0; i < wrong.size() && i < 30; ++i)
    sample += "  " + wrong[i].substr(0, 300) + "\n";
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " formula cells recalculate otherwise:\n" << sample;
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
