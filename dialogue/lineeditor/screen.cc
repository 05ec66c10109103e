#include "dialogue/lineeditor/screen.h"

#include <algorithm>

namespace lineeditor {
namespace {

// Moves up so many rows and to a column, as "up, to the first column"
// and "to this column", which every terminal and the Windows console take
// alike. (wine's console loses a column move that follows a carriage
// return, so none does.)
void append_move(Drawing& out, std::size_t rows_up, std::size_t column) {
  if (rows_up > 0) out.push_back({DrawKind::UpToFirstColumn, rows_up});
  if (column > 0 || rows_up == 0) out.push_back({DrawKind::ToColumn, column});
}

// The columns a character takes in a row `width` wide: a wide character on
// a terminal one column wide has a row of its own.
std::size_t columns_in(std::string_view text, std::size_t at, std::size_t length, std::size_t width) {
  return std::min(char_columns(text, at, length), width);
}

// Where each row starts when `text` is wrapped at `width`: a row breaks
// where the next character would pass the last column, as terminals wrap.
std::vector<std::size_t> wrap_starts(std::string_view text, std::size_t width) {
  std::vector<std::size_t> starts{0};
  std::size_t column = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = char_length(text, i);
    const std::size_t wide = columns_in(text, i, length, width);
    if (wide > 0 && column + wide > width) {
      starts.push_back(i);
      column = 0;
    }
    column += wide;
    i += length;
  }
  return starts;
}

// Where byte `at` of a text wrapped at `starts` is shown.
Screen::Position position_of(std::string_view text, const std::vector<std::size_t>& starts, std::size_t at,
                             std::size_t width) {
  const auto row = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
  std::size_t column = 0;
  for (std::size_t i = starts[row]; i < at; i += char_length(text, i)) {
    column += columns_in(text, i, char_length(text, i), width);
  }
  return {row, column};
}

}  // namespace

// A cursor left at the margin is shown at the start of the row after.
Screen::Layout Screen::lay_out(const LineEditor& editor, std::size_t cursor, std::size_t width) const {
  Layout layout;
  layout.text.reserve(prompt_.size() + editor.text().size());
  layout.text += prompt_;
  layout.text += editor.text();
  layout.cursor_at = cursor + prompt_.size();
  layout.row_starts = wrap_starts(layout.text, width);
  layout.cursor = position_of(layout.text, layout.row_starts, layout.cursor_at, width);
  if (layout.cursor.column >= width) {
    layout.cursor = {layout.cursor.row + 1, 0};
    if (layout.cursor.row == layout.row_starts.size()) layout.row_starts.push_back(layout.text.size());
  }
  return layout;
}

std::string Screen::row_text(const Layout& layout, std::size_t row, bool finished) {
  const std::size_t start = layout.row_starts[row];
  const std::size_t end = row + 1 < layout.row_starts.size() ? layout.row_starts[row + 1] : layout.text.size();
  std::string text = layout.text.substr(start, end - start);
  // The cursor after the text stands on a space written there.
  if (!finished && row == layout.cursor.row && layout.cursor_at == layout.text.size()) text += ' ';
  return text;
}

Drawing Screen::draw_rows(const Layout& layout, std::size_t first, std::size_t count, std::size_t width,
                          std::size_t height, Blank blank) {
  Drawing out;
  append_move(out, cursor_row_, 0);
  for (std::size_t row = first; row < first + count; ++row) {
    if (row > first) out.push_back({DrawKind::NewLine});
    // After a resize the rows are put in blank at once, which takes GNU
    // screen's notes that a row goes on in the next with them; from the
    // second row on when rows the terminal wrapped again above the first
    // may go on into it, which putting rows in would end in tmux.
    if (blank == Blank::All && row == first + (first_continues_ ? 1 : 0)) {
      out.push_back({DrawKind::EraseBelow, std::max({height, drawn_rows_, count})});
    }
    std::string text = row_text(layout, row, blank == Blank::Finished);
    std::size_t columns = 0;
    for (std::size_t at = 0; at < text.size(); at += char_length(text, at)) {
      columns += columns_in(text, at, char_length(text, at), width);
    }
    if (!text.empty()) out.push_back({DrawKind::Text, 0, std::move(text)});
    // What is left of the row is erased after the text: erasing the row
    // first would end a line that tmux wrapped into it, and erasing after a
    // full row would take its last character with it.
    if (columns < width) out.push_back({DrawKind::EraseRow});
  }
  return out;
}

// The last drawing's rows above the cursor, as each kind of terminal now
// shows them: one that cuts its rows keeps them and the cursor's column as
// far as the new width goes; one that wraps them again wraps each row
// drawn, and the cursor goes along with its character. The terminal's
// reply tells which, by the column where the two differ, or by the row: a
// terminal that cuts keeps its cursor's row when only the width changes.
// Without that, the drawing takes the fewer rows as its own, so that it
// never writes over a row it did not draw, and draws them as a terminal
// that wraps its rows again shows what is above them, as most do.
void Screen::follow_resize(const Layout& layout, const ScreenSize& size, std::size_t width) {
  // The lines of the drawing, from its first row to the cursor's, as a
  // terminal that wraps them again has them: each row drawn a line of its
  // own, but the first two one line when the first goes on from a line the
  // terminal wrapped again before, as its note that the row goes on stays.
  struct Line {
    std::size_t start;
    std::string text;  // with the space the cursor stands on after the answer's end
  };
  std::vector<Line> lines;
  for (std::size_t row = first_row_; row <= last_.cursor.row; ++row) {
    std::string text = row_text(last_, row, false);
    if (row == first_row_ + 1 && first_continues_) {
      lines.back().text += text;
    } else {
      lines.push_back({last_.row_starts[row], std::move(text)});
    }
  }
  const auto wrapped_rows_of = [&](const Line& line) { return wrap_starts(line.text, width).size(); };
  const std::size_t cut_rows = cursor_row_;
  const std::size_t cut_column = std::min(last_.cursor.column, width - 1);
  std::size_t wrapped_rows = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) wrapped_rows += wrapped_rows_of(lines[i]);
  const Line& cursor_line = lines.back();
  const Position wrapped =
      position_of(cursor_line.text, wrap_starts(cursor_line.text, width), last_.cursor_at - cursor_line.start, width);
  wrapped_rows += wrapped.row;

  const bool known = size.cursor_row != ScreenSize::kNotKnown && size.cursor_column != ScreenSize::kNotKnown;
  if (known && !reflow_) {
    if (cut_column != wrapped.column) {
      if (size.cursor_column == cut_column) reflow_ = Reflow::Cut;
      if (size.cursor_column == wrapped.column) reflow_ = Reflow::Rewrap;
    } else if (wrapped_rows > cut_rows && top_ != ScreenSize::kNotKnown && size.height == last_height_ &&
               width < last_width_ && size.cursor_row > top_ + cut_rows) {
      reflow_ = Reflow::Rewrap;
    }
  }
  const bool as_wrapped = reflow_ != Reflow::Cut;
  const std::size_t rows_above = reflow_ == Reflow::Rewrap ? wrapped_rows : cut_rows;
  // Rows above the screen's top went into the terminal's scrollback.
  std::size_t on_screen = rows_above;
  if (known) {
    on_screen = std::min(rows_above, size.cursor_row);
  } else if (size.height != 0) {
    on_screen = std::min(rows_above, size.height - 1);
  }
  // The rows the terminal took above the screen before, as many as they
  // were while the width stays: brought back, they are drawn again.
  const bool held_known = held_rows_ > 0 && (width == last_width_ || reflow_ == Reflow::Cut);
  std::size_t first_shown = last_.row_starts[first_row_];
  std::size_t skipped = (as_wrapped ? wrapped_rows : cut_rows) - on_screen;
  if (known && held_known && on_screen == rows_above && size.cursor_row >= rows_above + held_rows_) {
    on_screen += held_rows_;
    first_shown = held_start_;
    held_rows_ = 0;
    skipped = 0;
  } else {
    if (!held_known) held_rows_ = 0;
    if (held_rows_ == 0) held_start_ = first_shown;
    held_rows_ += rows_above - on_screen;
  }
  // The rows above the first left on the screen hold the text before it:
  // the layout is drawn from the row where that text ends.
  if (!as_wrapped && skipped > 0) {
    first_shown = last_.row_starts[first_row_ + std::min(skipped, last_.cursor.row - first_row_)];
  } else if (as_wrapped) {
    for (const Line& line : lines) {
      if (skipped == 0) break;
      const std::vector<std::size_t> parts = wrap_starts(line.text, width);
      const std::size_t end = std::min(line.start + line.text.size(), last_.text.size());
      if (skipped >= parts.size()) {
        skipped -= parts.size();
        first_shown = end;
      } else {
        first_shown = std::min(end, line.start + parts[skipped]);
        skipped = 0;
      }
    }
  }
  const auto& starts = layout.row_starts;
  first_row_ = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), first_shown) - starts.begin()) - 1;
  held_above_ = first_row_;
  cursor_row_ = on_screen;
  // Rows above the first drawn hold the text before it: the first row is
  // written over, not put in blank, so that a line tmux wrapped again goes
  // on into it; the row keeps the terminal's note that it goes on in the
  // next, which holds the text after it.
  first_continues_ = first_row_ > 0;
  top_ = known ? size.cursor_row - on_screen : ScreenSize::kNotKnown;
}

Drawing Screen::redraw(const LineEditor& editor, ScreenSize size) {
  const std::size_t width = std::max<std::size_t>(size.width, 1);
  Layout layout = lay_out(editor, editor.cursor(), width);
  const std::size_t rows = layout.row_starts.size();
  const bool resized = last_width_ != 0 && (width != last_width_ || size.height != last_height_);
  if (resized) follow_resize(layout, size, width);

  // The rows shown move only as far as needed to keep the cursor's row in
  // them, and leave the rows above them that the terminal holds.
  const std::size_t fit = size.height == 0 ? rows : std::min(rows, size.height);
  first_row_ = std::max(std::min(held_above_, rows - 1), std::min(first_row_, rows - fit));
  if (layout.cursor.row < first_row_) first_row_ = layout.cursor.row;
  const std::size_t shown = std::min(rows - first_row_, fit);
  if (layout.cursor.row >= first_row_ + shown) first_row_ = layout.cursor.row + 1 - shown;
  if (first_row_ < held_above_) {
    // Drawn from a row above those: the terminal's rows above no longer
    // hold what comes before the drawing.
    held_above_ = first_row_;
    held_rows_ = 0;
  }

  Drawing out = draw_rows(layout, first_row_, shown, width, size.height, resized ? Blank::All : Blank::EachRow);
  // Rows the last drawing used below these are left blank; after a resize
  // every row below them is, and below a first row that was not put in
  // blank too, as long as that row is not the screen's last.
  std::size_t used = shown;
  if (!resized) {
    for (; used < drawn_rows_; ++used) {
      out.push_back({DrawKind::NewLine});
      out.push_back({DrawKind::EraseRow});
    }
  } else if (shown == 1 && first_continues_ && top_ != ScreenSize::kNotKnown && top_ + 1 < size.height) {
    out.push_back({DrawKind::NewLine});
    out.push_back({DrawKind::EraseBelow, size.height});
    used = 2;
  }
  const std::size_t target = layout.cursor.row - first_row_;
  append_move(out, used - 1 - target, layout.cursor.column);
  // Rows written past the screen's last scroll the screen up.
  if (top_ != ScreenSize::kNotKnown && size.height != 0 && top_ + used > size.height) top_ = size.height - used;
  cursor_row_ = target;
  drawn_rows_ = shown;
  last_width_ = width;
  last_height_ = size.height;
  last_ = std::move(layout);
  return out;
}

Drawing Screen::finish(const LineEditor& editor, ScreenSize size) {
  const std::size_t width = std::max<std::size_t>(size.width, 1);
  const Layout layout = lay_out(editor, editor.text().size(), width);
  // The rows of the text itself: a cursor at the margin adds an empty one.
  std::size_t rows = layout.row_starts.size();
  if (rows > 1 && layout.row_starts.back() == layout.text.size()) --rows;
  const std::size_t first = std::min(held_above_, rows - 1);
  Drawing out = draw_rows(layout, first, rows - first, width, size.height, Blank::Finished);
  out.push_back({DrawKind::NewLine});
  restart();
  return out;
}

void Screen::locate(std::size_t cursor_row) {
  if (cursor_row >= cursor_row_) top_ = cursor_row - cursor_row_;
}

void Screen::restart() {
  cursor_row_ = 0;
  drawn_rows_ = 0;
  first_row_ = 0;
  held_above_ = 0;
  held_rows_ = 0;
  first_continues_ = false;
  last_width_ = 0;
  last_height_ = 0;
  top_ = ScreenSize::kNotKnown;
  last_ = Layout{};
}

}  // namespace lineeditor
