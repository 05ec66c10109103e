// Draws the prompt and the answer on a terminal, wrapped over as many rows
// as the answer needs, with the cursor at its place. Three parts do it: the
// frame is what the terminal shows, changed only by what is written; the
// layout lays out the text wanted; the viewport and the resize's evidence
// tell which rows the screen shows and where the drawing is after a
// resize. The screen brings the frame to the layout, writing the
// difference.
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
#include "dialogue/lineeditor/frame.h"
#include "dialogue/lineeditor/layout.h"
#include "dialogue/lineeditor/line_editor.h"
#include "dialogue/lineeditor/resize.h"
#include "dialogue/lineeditor/viewport.h"

namespace lineeditor {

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
  // rows, and draws it all from there, erasing what is left of its last
  // row and each row below it that may still hold a part of the last
  // drawing (without a reply, the screen to its end). With the width
  // unchanged the rows stay as they were, and the drawing starts the
  // cursor's row count up.
  Drawing follow(const LineEditor& editor, ScreenSize size, std::optional<CursorPlace> reply);

  // Characters typed at the answer's end while a resize is still to be
  // followed: they are written at the cursor, right at any width, and the
  // resize's readings count them, as written at `width`, the terminal's
  // width then.
  Drawing type_at_end(std::string_view typed, std::size_t width);

  // The terminal took `width` before a resize is followed: a terminal that
  // cuts its rows holds the cursor within each width it passes through.
  void resized(std::size_t width);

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


 private:
  // Writes `want` to the frame (see Frame::carry), then notes the rows
  // that left the screen's top.
  void carry(Drawing& out, const Rows& want, bool known);
  // Draws the editor's answer with the cursor at `cursor` (a byte of the
  // answer), its space after the end when it is there and `space`, on no
  // more than `room` rows from the frame's first.
  void draw(Drawing& out, const LineEditor& editor, std::size_t cursor, bool space, bool known,
            std::size_t room = static_cast<std::size_t>(-1));
  // Notes the size drawn at.
  void sized(ScreenSize size);

  std::string_view prompt_;
  std::optional<Reflow> reflow_;
  std::size_t width_ = 0;   // the width last drawn at, 0 before the first drawing
  std::size_t height_ = 0;  // the height last drawn at, 0 when not known
  bool fresh_ = false;      // nothing drawn yet since the cursor's row was taken
  // The rows from the drawing's first, above the screen too, that the last
  // follow took as the last drawing's and erased down to.
  std::size_t erased_rows_ = 0;
  Frame frame_;
  Viewport view_;
  ResizeEvidence evidence_;
};

}  // namespace lineeditor
