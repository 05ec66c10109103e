// What the POSIX console sends a terminal, for its tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/lineeditor/drawing.h"
#include "dialogue/lineeditor/screen.h"

namespace dialogue::console {

// The bytes that carry out a drawing on a terminal: ESC [ K, ESC [ L,
// ESC [ n M, ESC [ A, ESC [ B, ESC [ n F and ESC [ n G, which every terminal
// takes alike, and CR for the first column.
std::string terminal_bytes(const lineeditor::Drawing& drawing);

// A terminal's reply to ESC [ 6 n, found among keys: where it starts in
// `keys`, its length and the row it gives, counted from 0.
struct CursorReport {
  std::size_t at;
  std::size_t length;
  std::size_t row;
};
std::optional<CursorReport> find_cursor_report(std::string_view keys);

// What the terminal does to its rows when it gets narrower, as its
// environment tells: `term` is TERM, `multiplexer` whether TMUX or STY is
// set, `xterm` whether XTERM_VERSION is. tmux and GNU screen wrap them
// again, as most terminals do; xterm, the Linux console and st cut them.
lineeditor::Reflow terminal_reflow(std::string_view term, bool multiplexer, bool xterm);

}  // namespace dialogue::console
