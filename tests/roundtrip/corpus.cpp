/*
 * Reads each corpus file with the control, writes it back to a scratch folder and records what was
 * read as facts, formulas and comments beside both paths. writtenCorpus does this once, on its
 * first call, and hands out the same vector afterwards; originalsAndCopies builds its arguments
 * from it. A file that does not read is left out silently. A file whose write throws is left out
 * too, and fails the running test unless refusedWrites lists that name with that message.
 */
#include "tests/roundtrip/corpus.h"

#include <gtest/gtest.h>

#include "kelda/control/control.h"
#include "kelda/drawing/comment.h"
#include "kelda/format/palette.h"
#include "kelda/model/worksheet.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/roundtrip/facts.h"
#include "tests/support/paths.h"

namespace kelda::test {

const std::vector<std::pair<std::string, std::string>>& refusedWrites() {
  // A damaged file whose cells name cell formats it does not hold: the writer says so
  // rather than write references a reader cannot resolve.
  static const std::vector<std::pair<std::string, std::string>> files = {
      {"poi__clusterfuzz-testcase-minimized-POIHSSFFuzzer-4657005060816896.xls",
       "sheet NUEVA HOJA DE PEDIDO DOMICILIO, cell B7: cell format 127 is not in the cell-format "
       "table"},
  };
  return files;
}

std::string escapedText(std::u16string_view text) {
  std::string out;
  // Going byte by byte works because the four escaped characters are single bytes in UTF-8 and
  // never occur inside a multi-byte sequence.
  for (char c : toUtf8(text)) {
    static const std::pair<char, const char*> escapes[] = {
        {'\\', "\\\\"}, {'\t', "\\t"}, {'\n', "\\n"}, {'\r', "\\r"}};
    const auto* e = std::find_if(std::begin(escapes), std::end(escapes),
                                 [&](const auto& pair) { return pair.first == c; });
    if (e != std::end(escapes))
      out += e->second;
    else
      out += c;
  }
  return out;
}

const std::vector<WrittenFile>& writtenCorpus() {
  static const std::vector<WrittenFile> files = [] {
    std::vector<WrittenFile> out;
    const auto dir = scratchDir("roundtrip_corpus");
    for (const auto& path : corpusFiles()) {
      // The palette is the process's: every file starts from the defaults.
      CPalette::process().loadDefaults();
      auto ctl = make<CKeldaCtrl>();
      if (ctl->read(fromUtf8(path.string())).outcome != biff::ReadOutcome::Read) continue;
      WrittenFile file{path.filename().string(), path, dir / path.filename(), {}, {}, {}};
      try {
        ctl->write(file.written.u16string());
      } catch (const Error& e) {
        // Name and message must both match, so a listed file that fails for a different reason is
        // still reported.
        auto refused = std::find(refusedWrites().begin(), refusedWrites().end(),
                                 std::pair<std::string, std::string>(file.name, e.what()));
        if (refused == refusedWrites().end()) ADD_FAILURE() << file.name << ": " << e.what();
        continue;
      }
      // Taken from the workbook in memory, not by reading the copy back, so that something lost in
      // writing shows up when a peer reads the copy.
      file.facts = peerFacts(ctl->workbook());
      for (size_t s = 0; s < ctl->workbook().worksheets.size(); ++s) {
        CCells* cells = ctl->Worksheets()->at(s)->Cells();
        for (const auto& [key, entry] : cells->store().formulas().cells()) {
          // The key holds the column in its low eight bits and the row above them: 0x0203 is row
          // 2, column 3.
          const int32_t row = int32_t(key >> 8), col = int32_t(key & 0xFF);
          Ref<CCell> cell = cells->Item(row, col);
          if (cell && cell->HasFormula())
            file.formulas[std::to_string(s) + "\t" + std::to_string(row) + "\t" +
                          std::to_string(col)] = toUtf8(cell->Formula());
        }
      }
      for (size_t s = 0; s < ctl->workbook().worksheets.size(); ++s)
        for (const Ref<CComment>& c : ctl->Worksheets()->at(s)->comments().elements())
          file.comments.push_back(std::to_string(s) + "\t" + std::to_string(c->Row()) + "\t" +
                                  std::to_string(c->Col()) + "\t" + escapedText(c->author()) +
                                  "\t" + (c->visible() ? "shown" : "hidden") + "\t" +
                                  escapedText(c->Text()));
      out.push_back(std::move(file));
    }
    return out;
  }();
  return files;
}

std::string originalsAndCopies() {
  std::string files;
  // Each path brings its own leading space, so the result can be appended directly to a command.
  for (const WrittenFile& f : writtenCorpus())
    files += " '" + f.original.string() + "' '" + f.written.string() + "'";
  return files;
}

}  // namespace kelda::test
