#include "tests/support/corpus_expectations.h"

namespace kelda::test {

const std::map<std::string, std::string>& refusedCorpusFiles() {
  static const std::map<std::string, std::string> files = {
      {"edr__Test_git_issue_609.xls", "holds no Workbook or Book stream"},  // "BOOK"
      {"poi__BOOK_in_capitals.xls", "holds no Workbook or Book stream"},
      {"poi__NoGutsRecords.xls", "holds no Workbook or Book stream"},  // "WORKBOOK"
      {"poi__OddStyleRecord.xls", "holds no Workbook or Book stream"},
      {"poi__WORKBOOK_in_capitals.xls", "holds no Workbook or Book stream"},
      {"poi__bug66319.xls", "holds no Workbook or Book stream"},
      {"poi__clusterfuzz-testcase-minimized-POIHSSFFuzzer-4651309315719168.xls",
       "holds no Workbook or Book stream"},
      {"edr__Test_git_issue_368_header.xls", "BOF of unknown version 0x0000"},
      {"poi__64130.xls", "BOF of unknown version 0x0580"},
  };
  return files;
}

}  // namespace kelda::test
