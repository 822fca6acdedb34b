#pragma once
// What a file that holds no workbook is, in one sentence for the user ("not a workbook: an
// HTML page ..."), told from its bytes or from the streams of its compound file.
//
//   if (!isBiffStart(bytes)) std::puts(notWorkbookReason(bytes).c_str());
#include <string>
#include <string_view>
#include <vector>

namespace kelda::biff {

// The reason for the bytes of a plain file whose first record is no BOF: an empty file, a zip
// archive (xlsx, xlsm, ods), an HTML page, an XML document, CSV or TSV text, other text, or
// bytes that are none of these (then the first record is named).
std::string notWorkbookReason(std::string_view bytes);

// The reason for a compound file whose root holds none of the workbook streams, naming the
// document its streams make it (a Word document, a PowerPoint presentation, ...) and the
// streams themselves (UTF-8, at most a handful).
std::string compoundWithoutWorkbookReason(const std::vector<std::u16string>& streamNames);

}  // namespace kelda::biff
