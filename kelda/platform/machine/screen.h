#pragma once
// The screen device as the rest of the system sees it: a fixed 96 dots per inch, the
// resolution the built-in text metrics (text_metrics.h) are measured for.
namespace kelda::machine {

constexpr int screenDpiY() {
  return 96;
}

}  // namespace kelda::machine
