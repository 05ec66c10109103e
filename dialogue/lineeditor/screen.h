// Draws the prompt and the answer on a terminal, wrapped over as many rows
// as the answer needs, with the cursor at its place.
//
// Each redraw writes and erases the rows it uses one by one, so no key ever
// erases the whole screen. An answer taller than the screen shows the rows
// around the cursor, never more rows than the screen has. The cursor always
// stands on a character drawn there, a space after the answer's end, so a
// terminal that wraps the rows again when it gets narrower takes the cursor
// along with that character.
//
// After a resize the rows drawn are wherever the terminal put them: a
// terminal that cuts its rows keeps them, one that wraps them again (tmux,
// GNU screen and most others) moves the cursor along with its character.
// Where the terminal says its cursor is, the column tells the two apart,
// and the row where the drawing now starts; the drawing goes up from the
// cursor only as far as it can be sure are rows it drew itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/lineeditor/drawing.h"
#include "dialogue/lineeditor/line_editor.h"

namespace lineeditor {

// What a terminal does to the rows already drawn when it gets narrower:
// xterm and the Linux console cut each row at the new width, while tmux,
// GNU screen and most others wrap each row's text again over as many rows
// as it now takes.
enum class Reflow { Cut, Rewrap };

struct ScreenSize {
  static constexpr std::size_t kNotKnown = static_cast<std::size_t>(-1);

  std::size_t width = 80;
  std::size_t height = 0;  // 0 when not known: as many rows as needed
  // Where the terminal says its cursor is, counted from 0, when it was
  // asked: after a resize, or when the answer's editing began.
  std::size_t cursor_row = kNotKnown;
  std::size_t cursor_column = kNotKnown;
};

class Screen {
 public:
  // `reflow`: how the terminal treats its rows when that is known
  // beforehand; otherwise the terminal's replies tell.
  explicit Screen(std::string_view prompt, std::optional<Reflow> reflow = std::nullopt)
      : prompt_(prompt), reflow_(reflow) {}

  // Redraws the answer from the row the terminal's cursor is on now and
  // leaves the cursor at the editor's.
  Drawing redraw(const LineEditor& editor, ScreenSize size);

  // Shows the whole answer and ends it with one line break.
  Drawing finish(const LineEditor& editor, ScreenSize size);

  // Takes where the terminal says its cursor is, with nothing resized since
  // the last drawing: the screen row the drawing starts on is then known.
  void locate(std::size_t cursor_row);

  // The terminal's cursor is at the start of a fresh line (after the program
  // was stopped and continued).
  void restart();

  // How the terminal treats its rows, as far as it has shown.
  std::optional<Reflow> reflow() const { return reflow_; }

  struct Position {
    std::size_t row;
    std::size_t column;
  };

 private:
  struct Layout {
    std::string text;                     // the prompt and the answer
    std::vector<std::size_t> row_starts;  // where each row begins in `text`
    Position cursor{0, 0};                // where the cursor is shown
    std::size_t cursor_at = 0;            // the cursor's place in `text`
  };
  Layout lay_out(const LineEditor& editor, std::size_t cursor, std::size_t width) const;
  // What row `row` of the layout shows, with the space the cursor stands
  // on after the answer's end.
  static std::string row_text(const Layout& layout, std::size_t row, bool finished);
  // How a drawing blanks what was there: each row after its text; the
  // rows below the first at once, after a resize; each row, for the
  // finished answer, which shows no cursor.
  enum class Blank { EachRow, All, Finished };
  // Moves to the first row drawn and writes rows [first, first + count).
  Drawing draw_rows(const Layout& layout, std::size_t first, std::size_t count, std::size_t width,
                    std::size_t height, Blank blank);
  // Finds the rows drawn after the terminal took a new size: the rows
  // above the cursor that are surely the drawing's, and the layout's row
  // to draw first.
  void follow_resize(const Layout& layout, const ScreenSize& size, std::size_t width);

  std::string_view prompt_;
  std::optional<Reflow> reflow_;
  std::size_t cursor_row_ = 0;   // the terminal cursor's row, counted from the first row drawn
  std::size_t drawn_rows_ = 0;   // rows the last drawing used
  std::size_t first_row_ = 0;    // the layout's row shown first
  std::size_t held_above_ = 0;   // the layout's rows above those that the terminal holds, wrapped again
  std::size_t held_rows_ = 0;    // the terminal's rows above the screen that hold them...
  std::size_t held_start_ = 0;   // ...from this place in the text on
  // Rows the terminal wrapped again above the first row drawn go on into
  // it, and it keeps the terminal's note that it goes on in the second.
  bool first_continues_ = false;
  std::size_t last_height_ = 0;  // the terminal's height at the last drawing, 0 before or when not known
  std::size_t last_width_ = 0;   // the terminal's width at the last drawing, 0 before
  std::size_t top_ = ScreenSize::kNotKnown;  // the screen row of the first row drawn, when known
  Layout last_;                  // the last drawing's layout
};

}  // namespace lineeditor
