#pragma once
// The module object: what every control of the process shares. That is the colour
// palette, which the formatting objects reach directly (they sit below the control).
#include "kelda/format/palette.h"

namespace kelda {

class CKeldaApp {
 public:
  // The process's palette (56 colours and the custom-colour cursor), shared by every
  // control and filled with its defaults on first use.
  static CPalette& palette() { return CPalette::process(); }
};

}  // namespace kelda
