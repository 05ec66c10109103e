// What the POSIX console sends a terminal, for its tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/lineeditor/drawing.h"

namespace dialogue::console {

// The bytes that carry out a drawing on a terminal: ESC [ K, ESC [ n L,
// ESC [ n A, ESC [ n G and CR, which every terminal takes alike.
std::string terminal_bytes(const lineeditor::Drawing& drawing);

// A terminal's reply to ESC [ 6 n, found among keys: where it starts in
// `keys`, its length, and the row and column it gives, counted from 0.
struct CursorReport {
  std::size_t at;
  std::size_t length;
  std::size_t row;
  std::size_t column;
};
std::optional<CursorReport> find_cursor_report(std::string_view keys);

}  // namespace dialogue::console
