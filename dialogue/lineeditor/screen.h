// Draws the prompt and the answer on a terminal, wrapped over as many rows
// as the answer needs, with the cursor at its place.
//
// Each redraw erases and writes the rows it uses one by one, so no key ever
// erases the whole screen. An answer taller than the screen shows the rows
// around the cursor, never more rows than the screen has. The cursor always
// stands on a character drawn there, a space after the answer's end, so a
// terminal that wraps the rows again when it gets narrower takes the cursor
// along with that character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/lineeditor/drawing.h"
#include "dialogue/lineeditor/line_editor.h"

namespace lineeditor {

// What a terminal does to the rows already drawn when it gets narrower:
// xterm cuts each row at the new width, while tmux, GNU screen and most
// others wrap each row's text again over as many rows as it now takes.
enum class Reflow { Cut, Rewrap };

struct ScreenSize {
  static constexpr std::size_t kNotKnown = static_cast<std::size_t>(-1);

  std::size_t width = 80;
  std::size_t height = 0;  // 0 when not known: as many rows as needed
  // The screen row the terminal says its cursor is on, counted from 0, when
  // it was asked after a resize: the drawn rows above the top are then known.
  std::size_t cursor_row = kNotKnown;
};

class Screen {
 public:
  explicit Screen(std::string_view prompt, Reflow reflow = Reflow::Cut) : prompt_(prompt), reflow_(reflow) {}

  // Redraws the answer from the row the terminal's cursor is on now and
  // leaves the cursor at the editor's.
  Drawing redraw(const LineEditor& editor, ScreenSize size);

  // Shows the whole answer and ends it with one line break.
  Drawing finish(const LineEditor& editor, ScreenSize size);

  // The terminal's cursor is at the start of a fresh line (after the program
  // was stopped and continued).
  void restart();

  struct Position {
    std::size_t row;
    std::size_t column;
  };

 private:
  struct Layout {
    std::string text;                     // the prompt and the answer
    std::vector<std::size_t> row_starts;  // where each row begins in `text`
    Position cursor;                      // where the cursor is shown
    std::size_t cursor_at = 0;            // the cursor's place in `text`
  };
  Layout lay_out(const LineEditor& editor, std::size_t cursor, std::size_t width) const;
  // How a drawing blanks what was there: each row before it is written;
  // all rows from the first on, at once, that row being the screen's top or
  // not; each row, for the finished answer, which shows no cursor.
  enum class Blank { EachRow, All, AllFromTop, Finished };
  // Moves to the first row drawn and writes rows [first, first + count).
  Drawing draw_rows(const Layout& layout, std::size_t first, std::size_t count, Blank blank);
  // Follows what the terminal did to the drawn rows when its width or its
  // height changed.
  void follow_width(std::size_t width);
  void follow_height(std::size_t height);
  // Follows what the terminal says of its cursor's row.
  void follow_cursor_row(std::size_t row);
  // The terminal let go of so many drawn rows above the cursor into its
  // scrollback, or brought back so many of them.
  void let_go(std::size_t rows);
  void bring_back(std::size_t rows);
  // The rows that it let go, as it now shows them.
  std::size_t rows_let_go() const;

  std::string_view prompt_;
  Reflow reflow_;
  std::size_t cursor_row_ = 0;  // the terminal cursor's row, counted from the first row drawn
  std::size_t drawn_rows_ = 0;  // rows the last drawing used
  std::size_t first_row_ = 0;   // the layout's row shown first
  std::size_t last_height_ = 0;  // the terminal's height at the last drawing, 0 before or when not known
  std::size_t last_width_ = 0;   // the terminal's width at the last drawing, 0 before
  // The terminal's rows of the drawing, from the first on the screen: what
  // the last drawing wrote on each, as the terminal has since wrapped them
  // again, each marked when it goes on from the row before.
  std::vector<std::string> drawn_text_;
  std::vector<bool> continues_;
  std::size_t cursor_offset_ = 0;  // the cursor's place in its row's text, as drawn
  // Lines of drawn rows that the terminal let go into its scrollback, the
  // last let go last.
  std::vector<std::string> let_go_;
};

}  // namespace lineeditor
