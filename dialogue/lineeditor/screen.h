// Draws the prompt and the answer on a terminal, wrapped over as many rows
// as the answer needs, with the cursor at its place.
//
// The drawing is one line of text that the terminal's autowrap breaks into
// rows, so a terminal that wraps its lines again when it is resized (a
// reflow) takes the whole drawing along as one line. The screen keeps what
// it last put on the terminal, row by row, and each key writes only the
// difference: a character typed at the end writes that character, a move of
// the cursor writes only the move, an edit in the middle writes from there
// to the end and erases what is left. Nothing above the drawing is ever
// written.
//
// An answer taller than the screen goes on as the terminal scrolls it: rows
// that leave the screen's top are in the terminal's scrollback and are
// never written again. While the cursor is on such a row, the screen's rows
// show the rows from the cursor's on; they show the rows that follow the
// scrollback again once the cursor comes back, and when the answer ends.
//
// After a resize the drawing is wherever the terminal put it: a terminal
// that cuts its rows keeps each row where it was, one that reflows lays
// the drawing out anew at the new width. Where the terminal says its cursor
// is tells which, and so the row the drawing now starts on.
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
// it cuts each row at the new width, or reflows each line's text over as
// many rows as it now takes.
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

// The readings of a resize, each the rows from the drawing's first row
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
  // Reflowed with the copy of the drawing's start that an earlier resize
  // may have left joined to it, the rows from that copy's first row.
  std::optional<std::size_t> joined_rows = std::nullopt;
  std::optional<std::size_t> joined_column = std::nullopt;
};

// Where the drawing now starts, from the readings and the terminal's reply.
struct Followed {
  // The screen row of the drawing's first row, negative above the screen's
  // top; without a reply, the rows to go up from the cursor instead.
  std::ptrdiff_t first_row;
  bool from_reply;
  // The copy joined above the drawing is the drawing's own: the terminal's
  // line starts there, and the drawing goes over it.
  bool over_copy = false;
};

// The rule: a reading whose column is not the reply's is dropped, and so
// is the cut one whose row is not; of two left that differ, the one with
// the fewer rows up is taken, so nothing above the drawing is written over,
// unless an earlier resize left only one way (`known`), which is then
// used. With no reply, the fewer rows up; with none left, none up: the
// terminal did what neither way does, and only the cursor's own row is
// surely the drawing's. A single reading left is noted in `known`. The
// reading joined to a copy is taken only when it alone is left: the
// terminal reflows, and the copy above is certainly the drawing's.
Followed follow_rule(const Readings& readings, std::optional<CursorPlace> reply, std::optional<Reflow>& known);

class Screen {
 public:
  // `reflow`: how the terminal treats its rows, as an earlier answer's
  // resizes showed.
  explicit Screen(std::string_view prompt, std::optional<Reflow> reflow = std::nullopt)
      : prompt_(prompt), reflow_(reflow) {}

  // Brings the terminal to the answer as it now is, at the size last drawn
  // at (the first drawing: from the start of the cursor's row), writing
  // only what differs, and leaves the cursor at the editor's.
  Drawing redraw(const LineEditor& editor, ScreenSize size);

  // Follows a resize to `size`: finds the drawing's first row from where
  // the terminal says its cursor now is, or without that goes up the fewer
  // rows, and draws it all from there, erasing what is left after it to
  // the end of the screen. With the width unchanged the rows stay as they
  // were, and the drawing starts the cursor's row count up.
  Drawing follow(const LineEditor& editor, ScreenSize size, std::optional<CursorPlace> reply);

  // Characters typed at the answer's end while a resize is still to be
  // followed: they are written at the cursor, right at any width, and the
  // resize's readings count them, as written at `width`, the terminal's
  // width then.
  Drawing type_at_end(const LineEditor& editor, std::string_view typed, std::size_t width);

  // Shows the whole answer, its rows from the scrollback's on, and ends it
  // with one line break.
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
  // A part of the drawing as the terminal has it laid out at a width, from
  // byte `from` of the prompt and the answer.
  struct Rows {
    std::string text;
    std::vector<std::size_t> starts;  // where each row begins in `text`
    std::size_t width = 1;
    std::size_t from = 0;
  };
  // The rows of text[from, ...) at width_, no more than `most`.
  Rows rows_from(std::string_view text, std::size_t from, std::size_t most) const;
  // Finds where the screen's rows now start in the prompt and the answer.
  void find_screen_from(std::string_view text);
  // Where each of the terminal's rows of the drawing starts, from its first
  // row, above the screen too.
  std::vector<std::size_t> terminal_rows() const;
  // Where a terminal that cuts its rows may have the cursor now, at
  // `width`, after the characters typed before the resize was followed.
  std::vector<Position> typed_cut_places(std::size_t width) const;
  // Moves the cursor from where it is to `to`, a slot and a column.
  void move(Drawing& out, Position to);
  // Carries the terminal's slots from what they show to `want` (their
  // text from slot 0 on), writing from the first difference on and
  // erasing what is left; with `known` false nothing of what they show is
  // taken to be right. Then notes the rows that left the screen's top.
  void update(Drawing& out, const Rows& want, bool known);
  // Draws the editor's answer with the cursor at `cursor` (a byte of the
  // answer), its space after the end when it is there and `space`, on no
  // more than `room` rows from slot 0.
  void draw(Drawing& out, const LineEditor& editor, std::size_t cursor, bool space, bool known,
            std::size_t room = static_cast<std::size_t>(-1));
  // Notes the size drawn at.
  void sized(ScreenSize size);

  std::string_view prompt_;
  std::optional<Reflow> reflow_;
  std::size_t width_ = 0;   // the width last drawn at, 0 before the first drawing
  std::size_t height_ = 0;  // the height last drawn at, 0 when not known

  // The terminal's line, as a reflow takes it: the rows above the screen
  // and what the screen's rows show, the cursor's space included, and the
  // cursor's place in it.
  std::string line_;
  std::size_t line_cursor_ = 0;

  // The rows on the screen are slots, counted from the first row of the
  // drawing that is still there. The rows of the drawing above it, in the
  // scrollback, start at the bytes `above_` of the prompt and the answer;
  // slot 0 shows them from byte `screen_from_` on, from `view_from_` while
  // the cursor is on a row above.
  std::vector<std::size_t> above_;
  std::size_t screen_from_ = 0;
  // The prompt and the answer up to screen_from_ as they were when it was
  // found, while it is where a row starts.
  std::optional<std::string> above_text_;
  std::size_t view_from_ = 0;
  std::string shown_;                      // the text the slots show, from slot 0
  std::vector<std::size_t> shown_starts_;  // where each slot's row begins in it
  std::vector<std::size_t> slot_columns_;  // the columns each slot used holds written
  std::vector<bool> joined_;               // whether the terminal wrapped each slot into the next
  Position cursor_{0, 0};                  // the terminal's cursor: a slot and a column
  bool wrap_pending_ = false;              // the cursor on the last column after writing it
  bool fresh_ = false;                     // nothing drawn yet since the cursor's row was taken
  // The screen row of slot 0, once a reply has shown it.
  std::optional<std::size_t> slot0_screen_row_;
  // Where the cursor was, its row counted from the line's first, when
  // characters were typed at the end before a resize was followed, and
  // those characters.
  std::optional<Position> typed_from_;
  struct Typed {
    std::size_t width;
    std::string text;
  };
  std::vector<Typed> typed_;
  // A copy of the drawing's start that a resize may have left above it,
  // joined to it by a terminal that reflows.
  std::string copy_;
};

}  // namespace lineeditor
