#pragma once
// Number formats as XML Spreadsheet spells them in ss:Format. Excel writes its built-in formats
// by what they are: a name for those it names ("Fixed", "Standard", "Percent", "Short Date" ...)
// and its own code for the others ("#,##0", "mmm\-yy"); the locale's date formats of the East
// Asian ids (27-36, 50-58) it does not hold are its short date. Every other format is written as
// the code the workbook holds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelda {
class CNumberFormats;
}

namespace kelda::xml {

// The ss:Format text Excel writes for the built-in format at an id, when the workbook keeps
// its built-in meaning there (the id is undefined, or holds the string every reader assumes or
// a new workbook holds); nullopt for any other id.
std::optional<std::string_view> builtinFormatText(const CNumberFormats& formats, size_t id);

// The code of a format name Excel writes ("Short Date" is "m/d/yyyy", "Fixed" "0.00"), and the
// name of such a code; nullopt for any other text.
std::optional<std::u16string_view> namedFormatCode(std::string_view name);
std::optional<std::string_view> formatName(std::u16string_view code);

// A code as Excel spells it: every character shown as it is (a space, a sign, a currency
// symbol, a date's comma) that is neither quoted nor a code is escaped with a backslash, as in
// "#,##0.00\ \€" and "mmm\-yy"; ! escapes become backslashes. Quoted text, brackets, escapes,
// fills and paddings stay; spelling a code twice gives the same text.
std::u16string excelSpelling(std::u16string_view code);

// The text of the format at an id: Excel's for a built-in format, else the name of its code,
// else the code (as UTF-8 in out).
std::string_view formatText(const CNumberFormats& formats, size_t id, std::string& out);

// The built-in id an ss:Format text stands for ("Short Date" is 14, "mmm\-yy" 17); nullopt for
// a text that is none of them.
std::optional<int32_t> builtinFormatId(std::string_view text);

}  // namespace kelda::xml
