// What a resize did to the drawing, and how it is found again. After a
// resize the drawing is wherever the terminal put it: a terminal that cuts
// its rows keeps each row where it was, one that reflows lays the drawing
// out anew at the new width. The evidence kept of the last drawing gives
// the readings of a resize, where the cursor would be under each way, and
// where the terminal says its cursor is tells which, and so the row the
// drawing now starts on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/lineeditor/frame.h"
#include "dialogue/lineeditor/layout.h"
#include "dialogue/lineeditor/viewport.h"

namespace lineeditor {

// What a terminal does to the rows already drawn when its width changes:
// it cuts each row at the new width, or reflows each line's text over as
// many rows as it now takes.
enum class Reflow { Cut, Rewrap };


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
  // A terminal that reflows keeps the line's last row on the screen's
  // last. When the rows from the cursor's down no longer fit the screen,
  // the cursor's row goes off its top, and the terminal shows the cursor on
  // the first row, at its column or at column 0: then the rows from the
  // drawing's first row down to the screen's first.
  std::optional<std::size_t> pushed_rows = std::nullopt;

  // Whether the reply is where a terminal that reflows has the cursor, and
  // the rows up from the reply's row to the drawing's first row then.
  bool rewrapped_at(CursorPlace reply) const;
  std::size_t rewrapped_rows_up() const { return pushed_rows.value_or(rewrapped_rows); }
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
// reading joined to a copy is taken when it alone is left: the terminal
// reflows, and the copy above is certainly the drawing's; and when the
// cut one is left too with more rows up, unless the terminal is known to
// cut.
Followed follow_rule(const Readings& readings, std::optional<CursorPlace> reply, std::optional<Reflow>& known);

// What the last drawing left for a resize to be read by.
struct ResizeEvidence {
  // The terminal's line, as a reflow takes it: the rows above the screen
  // and what the screen's rows show, the cursor's space included, and the
  // cursor's place in it.
  std::string line;
  std::size_t line_cursor = 0;
  // Where the cursor was, its row counted from the line's first, when
  // characters were typed at the end before a resize was followed, and
  // those characters, each part at the terminal's width then.
  struct Typed {
    std::size_t width;
    std::string text;
  };
  std::optional<Position> typed_from;
  std::size_t typed_from_width = 0;  // the width drawn at then
  std::vector<Typed> typed;
  // A copy of the drawing's start that a resize may have left above it,
  // joined to it by a terminal that reflows.
  std::string copy;

  // Characters typed at the end, at the cursor `from` (its row counted
  // from the line's first) of a drawing at `drawn_width`, the terminal
  // `width` wide as far as the program knows; none for a width the
  // terminal took.
  void typed_at_end(Position from, std::size_t drawn_width, std::string_view text, std::size_t width);
  // The terminal's line as a terminal has it that keeps the blank cells
  // at the end of a row whose next character, a wide one, did not fit
  // there: those cells as spaces, and where they are in it. None when no
  // row has them.
  struct Padded {
    std::string line;
    std::size_t cursor;
    std::vector<std::size_t> pads;  // where the spaces added are, in order
    // The byte of `line` without the spaces that byte `at` of this one is,
    // or follows.
    std::size_t unpadded(std::size_t at) const;
  };
  std::optional<Padded> padded(const Frame& frame, const Viewport& view, std::size_t drawn_width) const;
  // The readings of a resize to `size` of the drawing the frame holds,
  // drawn on a screen `drawn_height` high (0: not known).
  Readings readings(ScreenSize size, const Frame& frame, const Viewport& view, std::size_t drawn_height) const;
  // Where a terminal that cuts its rows may have the cursor now, at
  // `width`, after the characters typed before the resize was followed,
  // any of the first of them written at the width each was typed at and
  // the rest at `width`.
  std::vector<Position> typed_cut_places(std::size_t width) const;
  // Where a terminal that cuts its rows has the cursor at `width` after
  // the first `split` characters typed went in at their widths and the
  // rest at `width`.
  Position cut_place(std::size_t split, std::size_t width) const;
};

}  // namespace lineeditor
