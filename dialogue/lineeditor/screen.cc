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

Drawing Screen::draw_rows(const Layout& layout, std::size_t first, std::size_t count, std::size_t height,
                          Blank blank) {
  Drawing out;
  append_move(out, cursor_row_, 0);
  for (std::size_t row = first; row < first + count; ++row) {
    if (row > first) out.push_back({DrawKind::NewLine});
    // Each row is erased before it is written: erasing after a full row
    // would take its last character with it. Rows taken away with the first
    // are blank already.
    if (blank != Blank::All) {
      out.push_back({DrawKind::EraseRow});
    } else if (row == first) {
      out.push_back({DrawKind::EraseBelow, std::max({height, drawn_rows_, count})});
    }
    std::string text = row_text(layout, row, blank == Blank::Finished);
    if (!text.empty()) out.push_back({DrawKind::Text, 0, std::move(text)});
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
// never writes over a row it did not draw.
void Screen::follow_resize(const Layout& layout, const ScreenSize& size, std::size_t width) {
  const std::size_t cut_rows = cursor_row_;
  const std::size_t cut_column = std::min(last_.cursor.column, width - 1);
  std::size_t wrapped_rows = 0;
  for (std::size_t row = first_row_; row < last_.cursor.row; ++row) {
    wrapped_rows += wrap_starts(row_text(last_, row, false), width).size();
  }
  const std::string cursor_text = row_text(last_, last_.cursor.row, false);
  const std::size_t offset = last_.cursor_at - std::min(last_.cursor_at, last_.row_starts[last_.cursor.row]);
  const Position wrapped = position_of(cursor_text, wrap_starts(cursor_text, width), offset, width);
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
  const std::size_t rows_above = reflow_ == Reflow::Rewrap ? wrapped_rows : cut_rows;
  // Rows above the screen's top went into the terminal's scrollback.
  std::size_t on_screen = rows_above;
  if (known) {
    on_screen = std::min(rows_above, size.cursor_row);
  } else if (size.height != 0) {
    on_screen = std::min(rows_above, size.height - 1);
  }
  std::size_t skipped = rows_above - on_screen;
  // The rows the terminal took above the screen before, as many as they
  // were while the width stays; brought back, they are drawn again.
  const bool held_known = held_rows_ > 0 && (width == last_width_ || reflow_ == Reflow::Cut);
  std::size_t first_shown = last_.row_starts[first_row_];
  if (known && held_known && skipped == 0 && size.cursor_row >= rows_above + held_rows_) {
    on_screen += held_rows_;
    first_shown = held_start_;
    held_rows_ = 0;
  } else {
    if (!held_known) held_rows_ = 0;
    if (held_rows_ == 0) held_start_ = first_shown;
    held_rows_ += skipped;
  }
  cursor_row_ = on_screen;
  // The rows above the screen hold the text before the first row left on
  // it: the layout is drawn from the row where that row's text begins.
  for (std::size_t row = first_row_; row <= last_.cursor.row && skipped > 0; ++row) {
    const std::vector<std::size_t> parts =
        reflow_ == Reflow::Rewrap ? wrap_starts(row_text(last_, row, false), width) : std::vector<std::size_t>{0};
    const std::size_t end = row + 1 < last_.row_starts.size() ? last_.row_starts[row + 1] : last_.text.size();
    if (skipped >= parts.size()) {
      skipped -= parts.size();
      first_shown = end;
    } else {
      first_shown = std::min(end, last_.row_starts[row] + parts[skipped]);
      skipped = 0;
    }
  }
  if (reflow_) {
    const auto& starts = layout.row_starts;
    first_row_ = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), first_shown) - starts.begin()) - 1;
  } else {
    // Drawn so that a terminal that wrapped the rows again keeps what it
    // shows above them, and the cursor stays on its row.
    first_row_ = layout.cursor.row > on_screen ? layout.cursor.row - on_screen : 0;
  }
  held_above_ = first_row_;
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

  Drawing out = draw_rows(layout, first_row_, shown, size.height, resized ? Blank::All : Blank::EachRow);
  // Rows the last drawing used below these are left blank.
  const std::size_t below = resized ? 0 : drawn_rows_;
  for (std::size_t row = shown; row < below; ++row) {
    out.push_back({DrawKind::NewLine});
    out.push_back({DrawKind::EraseRow});
  }
  const std::size_t used = std::max(shown, below);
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
  Drawing out = draw_rows(layout, first, rows - first, size.height, Blank::Finished);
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
  last_width_ = 0;
  last_height_ = 0;
  top_ = ScreenSize::kNotKnown;
  last_ = Layout{};
}

}  // namespace lineeditor
