#pragma once
// The built-in number formats by id, as the en-US application shows them. Ids 5-8 and
// 41-44 are the en-US currency and accounting formats. The East Asian ids, which en-US
// has no strings for, show as its short date (27-31, 34-36, 50-58) or, for the times of
// day that 32 and 33 are in every East Asian locale, as h:mm and h:mm:ss.
#include <cstdint>
#include <string_view>

namespace kelda::numfmt {

// The format string of a built-in id, or an empty view for an id that is none (59 and
// above, negatives).
std::u16string_view builtinFormat(int32_t id);

}  // namespace kelda::numfmt
