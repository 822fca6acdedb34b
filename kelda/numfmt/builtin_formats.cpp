#include "kelda/numfmt/builtin_formats.h"

#include <iterator>

namespace kelda::numfmt {
namespace {

constexpr std::u16string_view kShortDate = u"m/d/yyyy";

constexpr std::u16string_view kBuiltIn[] = {
    u"General",                                        // 0
    u"0",                                              // 1
    u"0.00",                                           // 2
    u"#,##0",                                          // 3
    u"#,##0.00",                                       // 4
    u"\"$\"#,##0_);\\(\"$\"#,##0\\)",                  // 5
    u"\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)",             // 6
    u"\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)",            // 7
    u"\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)",       // 8
    u"0%",                                             // 9
    u"0.00%",                                          // 10
    u"0.00E+00",                                       // 11
    u"# ?/?",                                          // 12
    u"# ?\?/??",                                       // 13 (\? keeps "??/" no trigraph)
    kShortDate,                                        // 14
    u"d-mmm-yy",                                       // 15
    u"d-mmm",                                          // 16
    u"mmm-yy",                                         // 17
    u"h:mm AM/PM",                                     // 18
    u"h:mm:ss AM/PM",                                  // 19
    u"h:mm",                                           // 20
    u"h:mm:ss",                                        // 21
    u"m/d/yyyy h:mm",                                  // 22
    u"\"$\"#,##0_);\\(\"$\"#,##0\\)",                  // 23
    u"\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)",             // 24
    u"\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)",            // 25
    u"\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)",       // 26
    kShortDate,                                        // 27
    kShortDate,                                        // 28
    kShortDate,                                        // 29
    kShortDate,                                        // 30
    kShortDate,                                        // 31
    u"h:mm",                                           // 32
    u"h:mm:ss",                                        // 33
    kShortDate,                                        // 34
    kShortDate,                                        // 35
    kShortDate,                                        // 36
    u"#,##0_);\\(#,##0\\)",                            // 37
    u"#,##0_);[Red]\\(#,##0\\)",                       // 38
    u"#,##0.00_);\\(#,##0.00\\)",                      // 39
    u"#,##0.00_);[Red]\\(#,##0.00\\)",                 // 40
    u"_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)",  // 41
    u"_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)",          // 42
    u"_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)",                 // 43
    u"_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)",  // 44
    u"mm:ss",                                                                 // 45
    u"[h]:mm:ss",                                                             // 46
    u"mm:ss.0",                                                               // 47
    u"##0.0E+0",                                                              // 48
    u"@",                                                                     // 49
    kShortDate,                                                               // 50
    kShortDate,                                                               // 51
    kShortDate,                                                               // 52
    kShortDate,                                                               // 53
    kShortDate,                                                               // 54
    kShortDate,                                                               // 55
    kShortDate,                                                               // 56
    kShortDate,                                                               // 57
    kShortDate,                                                               // 58
};
static_assert(std::size(kBuiltIn) == 59);

}  // namespace

std::u16string_view builtinFormat(int32_t id) {
  return id >= 0 && size_t(id) < std::size(kBuiltIn) ? kBuiltIn[id] : std::u16string_view();
}

}  // namespace kelda::numfmt
