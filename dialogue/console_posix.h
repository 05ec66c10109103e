// What the POSIX console sends a terminal, for its tests.
#pragma once

#include <string>

#include "dialogue/lineeditor/drawing.h"

namespace dialogue::console {

// The bytes that carry out a drawing on a terminal: ESC [ K, ESC [ n F and
// ESC [ n G, which every terminal takes alike, and CR for the first column.
std::string terminal_bytes(const lineeditor::Drawing& drawing);

}  // namespace dialogue::console
