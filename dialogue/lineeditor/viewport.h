// Which rows of the drawing the screen shows. An answer taller than the
// screen goes on as the terminal scrolls it: rows that leave the screen's
// top are in the terminal's scrollback, hold what they held when they
// left, and are never written again. While the cursor is on such a row,
// the screen's rows show the rows from the cursor's on; they show the rows
// that follow the scrollback again once the cursor comes back, and when
// the answer ends.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/lineeditor/frame.h"
#include "dialogue/lineeditor/layout.h"

namespace lineeditor {

struct Viewport {
  // The rows of the drawing above the screen, in the scrollback: where each
  // starts in the prompt and the answer.
  std::vector<std::size_t> above;
  // Where the rows after those begin: the screen's first row shows them
  // from here on, but while the cursor is on a row above.
  std::size_t screen_from = 0;
  // The prompt and the answer up to screen_from as they were when it was
  // found, while it is where a row starts.
  std::optional<std::string> above_text;
  // What the rows in the scrollback hold, as they were written.
  std::string scrollback;
  // The width the last row above was written at, 0 when not known.
  std::size_t above_width = 0;
  // Where the screen's first row begins now.
  std::size_t view_from = 0;
  // The screen row of the frame's first row, once a reply has shown it.
  std::optional<std::size_t> first_screen_row;

  // Finds where the screen's rows now start in the prompt and the answer,
  // `text`, laid out at `width`.
  void find_screen_from(std::string_view text, std::size_t width);
  // Where the text after the last row above would begin were that row laid
  // out anew at `width`: past screen_from when characters now fit the
  // blanks a wide character left at its end, written at that width.
  std::size_t last_above_fits(std::string_view text, std::size_t width) const;
  // Where each of the terminal's rows of the drawing starts, from its first
  // row, above the screen too.
  std::vector<std::size_t> terminal_rows(const Frame& frame) const;
  // The same for the terminal's line reflowed, from where each of its rows
  // starts in the line (`starts`), `hidden` of them above the screen's
  // top. While the cursor was on a row above the screen, the screen's rows
  // showed the rows from the cursor's again: once the row where they begin
  // in the line has left the screen's top too, the rows after it hold
  // them, and `shown_again` is that row, the rows before it an older copy.
  std::vector<std::size_t> line_rows(std::span<const std::size_t> starts, std::size_t hidden,
                                     std::optional<std::size_t>& shown_again) const;
  // The rows from the frame's first to the screen's bottom, when known.
  std::optional<std::size_t> rows_to_bottom(std::size_t height) const;
  // After `want` was written to the frame on a screen `height` rows high
  // (0: not known): the rows written past the screen's bottom scrolled it
  // up, and those that left its top are the scrollback's.
  void scrolled(Frame& frame, const Rows& want, std::size_t height);
};

}  // namespace lineeditor
