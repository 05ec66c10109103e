// Draws the prompt and the answer on a terminal, wrapped over as many rows
// as the answer needs, with the cursor at its place.
//
// The drawing is one line of text that the terminal's autowrap breaks into
// rows, so a terminal that wraps its lines again when it is resized takes
// the whole drawing along as one line. Each redraw goes back to the
// drawing's first row, writes the text and erases what is left after it,
// so no key ever erases a row above the drawing. An answer taller than the
// screen shows the rows around the cursor, never more rows than the screen
// has. The cursor always stands on a character drawn there, a space after
// the answer's end.
//
// After a resize the drawing is wherever the terminal put it: a terminal
// that cuts its rows keeps each row where it was, one that wraps its lines
// again lays the drawing out anew at the new width. Where the terminal
// says its cursor is tells which, and so the row the drawing now starts on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/lineeditor/drawing.h"
#include "dialogue/lineeditor/line_editor.h"

namespace lineeditor {

// What a terminal does to the rows already drawn when its width changes:
// it cuts each row at the new width, or wraps each line's text again over
// as many rows as it now takes.
enum class Reflow { Cut, Rewrap };

struct ScreenSize {
  std::size_t width = 80;
  std::size_t height = 0;  // 0 when not known: as many rows as needed
};

// Where the terminal says its cursor is, counted from 0, the row from the
// top of the screen.
struct CursorPlace {
  std::size_t row;
  std::size_t column;
};

// The two readings of a resize, each the rows from the drawing's first row
// down to the cursor and the cursor's column under one way of treating the
// rows.
struct Readings {
  std::size_t rewrapped_rows;
  std::size_t rewrapped_column;
  std::size_t cut_rows;
  std::size_t cut_column;
  // The screen row a terminal that cuts its rows keeps the cursor on, when
  // an earlier reply showed it and the height stays.
  std::optional<std::size_t> cut_row = std::nullopt;
};

// Where the drawing now starts, from the readings and the terminal's reply.
struct Followed {
  // The screen row of the drawing's first row, negative above the screen's
  // top; without a reply, the rows to go up from the cursor instead.
  std::ptrdiff_t first_row;
  bool from_reply;
};

// The rule: a reading whose column is not the reply's is dropped, and so
// is the cut one whose row is not; of two left that differ, the one with
// the fewer rows up is taken, so nothing above the drawing is written over,
// unless an earlier resize left only one way (`known`), which is then
// used. With no reply, the fewer rows up; with none left, none up: the
// terminal did what neither way does, and only the cursor's own row is
// surely the drawing's. A single reading left is noted in `known`.
Followed follow_rule(const Readings& readings, std::optional<CursorPlace> reply, std::optional<Reflow>& known);

class Screen {
 public:
  // `reflow`: how the terminal treats its rows, as an earlier answer's
  // resizes showed.
  explicit Screen(std::string_view prompt, std::optional<Reflow> reflow = std::nullopt)
      : prompt_(prompt), reflow_(reflow) {}

  // Redraws the answer at the size last drawn at (the first drawing: from
  // the start of the cursor's row) and leaves the cursor at the editor's.
  Drawing redraw(const LineEditor& editor, ScreenSize size);

  // Follows a resize to `size`: finds the drawing's first row from where
  // the terminal says its cursor now is, or without that goes up the fewer
  // rows, and draws it all from there, erasing what is left after it to
  // the end of the screen.
  Drawing follow(const LineEditor& editor, ScreenSize size, std::optional<CursorPlace> reply);

  // Shows the whole answer and ends it with one line break.
  Drawing finish(const LineEditor& editor, ScreenSize size);

  // The terminal's cursor is at the start of a fresh line (after the program
  // was stopped and continued): the next drawing starts there.
  void restart();

  // How the terminal treats its rows, as far as its replies have shown.
  std::optional<Reflow> reflow() const { return reflow_; }

  // The readings of a resize of the last drawing to `size`.
  Readings readings(ScreenSize size) const;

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
  // Which rows of the layout are shown, from the first row drawn before:
  // those around the cursor, no more than the screen has.
  void choose_rows(const Layout& layout, std::size_t height);
  // Writes the rows shown from the drawing's first row, where the cursor
  // is, and erases what is left after them: the rows the last drawing used
  // after a key, the rest of the screen after a resize. Then the cursor
  // goes to its place, or for the finished answer to the start of the row
  // after the text.
  enum class Ending { Key, Resize, Finish };
  void draw_body(Drawing& out, const Layout& layout, std::size_t width, Ending ending);
  // Notes the size drawn at and where the drawing is after the screen
  // scrolled for it.
  void scrolled(ScreenSize size);

  std::string_view prompt_;
  std::optional<Reflow> reflow_;
  std::size_t width_ = 0;       // the width last drawn at, 0 before the first drawing
  std::size_t line_row_ = 0;    // the layout's row the terminal's line starts on
  std::size_t first_row_ = 0;   // the layout's row drawn first: rows above it from line_row_ on are above the screen
  std::size_t shown_ = 0;       // how many rows of the layout are shown
  std::size_t cursor_row_ = 0;  // the terminal cursor's row, counted from the first row drawn
  std::size_t drawn_rows_ = 0;  // the rows the last drawing wrote or erased
  std::size_t line_start_ = 0;  // where the terminal's line begins in the prompt and the answer
  std::string line_;            // the terminal's line as drawn, the cursor's space included
  std::size_t line_cursor_ = 0;    // the cursor's place in `line_`
  std::size_t cursor_column_ = 0;  // the terminal cursor's column
  std::size_t height_ = 0;         // the height last drawn at
  // The screen row of the first row drawn, once a reply has shown it.
  std::optional<std::size_t> first_screen_row_;
};

}  // namespace lineeditor
