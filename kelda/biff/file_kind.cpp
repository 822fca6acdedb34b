/*
 * Words the reason why some input is not a workbook. notWorkbookReason judges raw bytes, from the
 * surest sign to the vaguest: empty input, a zip signature, readable text, and last the version
 * probe's own reason. compoundWithoutWorkbookReason judges a compound file by its stream names
 * alone and relies on the caller having found no Workbook or Book stream. Neither parses the
 * content; they look for telltale strings.
 */
#include "kelda/biff/file_kind.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "kelda/biff/version.h"

namespace kelda::biff {
namespace {

constexpr size_t kTextProbe = 4096;
constexpr size_t kNamesShown = 8;

bool startsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// The text without a UTF-8 byte order mark and leading white space, lower-cased, at most
// kTextProbe bytes.
std::string lowerHead(std::string_view bytes) {
  // The mark goes first because its bytes are not white space and would hide the start of the text
  // from the prefix tests.
  if (startsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
  bytes = bytes.substr(0, kTextProbe);
  size_t first = 0;
  while (first < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[first]))) ++first;
  std::string head(bytes.substr(first));
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
  // which bytes from 0x80 up can be where char is signed.
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return head;
}

// True when the bytes read as text: no control characters but tab, line ends and form feed.
bool looksLikeText(std::string_view head) {
  // Bytes from 0x7F up pass, so UTF-8 and 8-bit code pages count as text, while a single zero byte
  // rules it out.
  return std::none_of(head.begin(), head.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f';
  });
}

std::string zipKind(std::string_view bytes) {
  // The names of a zip's members stand in its local headers and central directory.
  if (bytes.find("mimetypeapplication/vnd.oasis.opendocument.spreadsheet") !=
      std::string_view::npos)
    return "an OpenDocument spreadsheet (.ods, a zip archive); save it as .xls to read it";
  // Tested before [Content_Types].xml, which workbooks of this format contain too; the other order
  // would report them as holding no workbook.
  if (bytes.find("xl/workbook") != std::string_view::npos) {
    if (bytes.find("xl/vbaProject.bin") != std::string_view::npos)
      return "an Excel macro-enabled workbook (.xlsm, a zip archive); save it as .xls to read it";
    return "an Excel workbook of the Office Open XML format (.xlsx, a zip archive); save it as "
           ".xls to read it";
  }
  if (bytes.find("[Content_Types].xml") != std::string_view::npos)
    return "an Office Open XML document (a zip archive) that holds no Excel workbook";
  return "a zip archive";
}

std::string textKind(std::string_view head) {
  // The literals are lower case because the head is. The last test catches HTML that begins with
  // something else, such as an XML declaration, and must precede the test for "<", which would
  // call it XML.
  if (startsWith(head, "<!doctype html") || startsWith(head, "<html") ||
      startsWith(head, "<table") ||
      (head.find("<html") != std::string::npos && head.find("<table") != std::string::npos))
    return "an HTML page (a table saved with a spreadsheet's name); open it as a web page";
  if (startsWith(head, "<?xml") || startsWith(head, "<"))
    return "an XML document that is no XML Spreadsheet 2003 workbook";
  // Only the first line decides, or the whole head if it has no line end. Tabs are tested first,
  // so a line with both tabs and commas is reported as TSV.
  const std::string_view firstLine = std::string_view(head).substr(0, head.find('\n'));
  if (firstLine.find('\t') != std::string_view::npos)
    return "a text file of tab-separated values (TSV)";
  if (firstLine.find(',') != std::string_view::npos ||
      firstLine.find(';') != std::string_view::npos)
    return "a text file of comma-separated values (CSV)";
  return "a text file";
}

std::string utf8Name(const std::u16string& name) {
  std::string text;
  for (char16_t unit : name) {
    if (unit >= 0x20 && unit < 0x7F) {
      text += static_cast<char>(unit);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(unit));
      text += escaped;
    }
  }
  return "\"" + text + "\"";
}

}  // namespace

std::string notWorkbookReason(std::string_view bytes) {
  const std::string_view first = bytes.substr(0, kVersionProbeLength);
  if (bytes.empty()) return "not a workbook: the file is empty";
  // The second signature is the end record with which a zip archive without members begins.
  if (startsWith(bytes, "PK\x03\x04") || startsWith(bytes, "PK\x05\x06"))
    return "not a workbook: it is " + zipKind(bytes);
  const std::string head = lowerHead(bytes);
  // The head is empty when the probed bytes are all white space; such input gets the version
  // probe's reason.
  if (!head.empty() && looksLikeText(head)) return "not a workbook: it is " + textKind(head);
  return "not a workbook: " + unknownVersionReason(first);
}

std::string compoundWithoutWorkbookReason(const std::vector<std::u16string>& streamNames) {
  struct Kind {
    std::u16string_view stream;
    const char* what;
  };
  static constexpr Kind kKinds[] = {
      {u"WordDocument", "a Word document"},
      {u"PowerPoint Document", "a PowerPoint presentation"},
      {u"VisioDocument", "a Visio drawing"},
      {u"EncryptedPackage", "an Office Open XML file encrypted with a password"},
      {u"__properties_version1.0", "an Outlook message"},
  };
  std::string what = "a compound document";
  // The order of the table decides, not that of the streams: the first kind whose name is present
  // wins.
  for (const Kind& kind : kKinds) {
    if (std::find(streamNames.begin(), streamNames.end(), kind.stream) != streamNames.end()) {
      what = kind.what;
      break;
    }
  }
  std::string names;
  for (size_t i = 0; i < streamNames.size() && i < kNamesShown; ++i)
    names += (i ? ", " : "") + utf8Name(streamNames[i]);
  // Ten streams are listed as eight names and " and 2 more".
  if (streamNames.size() > kNamesShown)
    names += " and " + std::to_string(streamNames.size() - kNamesShown) + " more";
  const std::string holds = streamNames.empty() ? "no stream" : "the streams " + names;
  return "not a workbook: it is " + what + " (its compound file holds " + holds +
         " and no Workbook or Book stream)";
}

}  // namespace kelda::biff
