#pragma once
// Running a check on hostile input in a child process, so that a loop or a claimed size that
// the code trusted shows as a failed check instead of a hung or exhausted test run.
#include <cstddef>
#include <functional>
#include <string>

namespace kelda::test {

// Runs `check` in a forked child with an alarm of `seconds` and, outside ASan (whose shadow
// memory a limit would break), an address-space limit of what the process uses now plus
// `extraBytes`. `check` returns an empty string when the outcome is the expected one, else a
// sentence saying what happened. Returns that sentence, or one naming the signal or limit
// that ended the child.
std::string runContained(const std::function<std::string()>& check, size_t extraBytes,
                         unsigned seconds = 20);

}  // namespace kelda::test
