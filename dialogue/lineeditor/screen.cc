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
std::size_t columns_in(std::string_view text, std::size_t at, std::size_t width) {
  return std::min(char_columns(text, at, char_length(text, at)), width);
}

// Where each row starts when `text` is wrapped at `width`: a row breaks
// where the next character would pass the last column, as terminals wrap.
std::vector<std::size_t> wrap_starts(std::string_view text, std::size_t width) {
  std::vector<std::size_t> starts{0};
  std::size_t column = 0;
  for (std::size_t i = 0; i < text.size(); i += char_length(text, i)) {
    const std::size_t wide = columns_in(text, i, width);
    if (wide > 0 && column + wide > width) {
      starts.push_back(i);
      column = 0;
    }
    column += wide;
  }
  return starts;
}

// The columns of text[from, to).
std::size_t columns_of(std::string_view text, std::size_t from, std::size_t to, std::size_t width) {
  std::size_t columns = 0;
  for (std::size_t i = from; i < to; i += char_length(text, i)) columns += columns_in(text, i, width);
  return columns;
}

// The row of a text wrapped at `starts` that holds byte `at`.
std::size_t row_of(const std::vector<std::size_t>& starts, std::size_t at) {
  return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
}

// Where byte `at` of a text wrapped at `starts` is shown.
Screen::Position position_of(std::string_view text, const std::vector<std::size_t>& starts, std::size_t at,
                             std::size_t width) {
  const std::size_t row = row_of(starts, at);
  return {row, columns_of(text, starts[row], at, width)};
}

}  // namespace

Followed follow_rule(const Readings& readings, std::optional<CursorPlace> reply, std::optional<Reflow>& known) {
  const std::size_t fewer = std::min(readings.rewrapped_rows, readings.cut_rows);
  if (!reply) return {static_cast<std::ptrdiff_t>(fewer), false};
  const bool rewrapped = reply->column == readings.rewrapped_column;
  const bool cut = reply->column == readings.cut_column && (!readings.cut_row || reply->row == *readings.cut_row);
  std::size_t rows_up = rewrapped || cut ? fewer : 0;
  if (rewrapped != cut) {
    known = rewrapped ? Reflow::Rewrap : Reflow::Cut;
    rows_up = rewrapped ? readings.rewrapped_rows : readings.cut_rows;
  } else if (rewrapped && known) {
    rows_up = *known == Reflow::Rewrap ? readings.rewrapped_rows : readings.cut_rows;
  }
  return {static_cast<std::ptrdiff_t>(reply->row) - static_cast<std::ptrdiff_t>(rows_up), true};
}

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

void Screen::choose_rows(const Layout& layout, std::size_t height) {
  const std::size_t rows = layout.row_starts.size();
  const std::size_t before = first_row_;
  // Rows of the line above the screen's top stay the terminal's: the rows
  // shown start no higher, unless the cursor goes there.
  const std::size_t least = std::min({line_row_ < first_row_ ? first_row_ : 0, layout.cursor.row, rows - 1});
  const std::size_t fit = height == 0 ? rows - least : std::min(rows - least, height);
  first_row_ = std::max(least, std::min({first_row_, rows - fit, layout.cursor.row}));
  shown_ = std::min(rows - first_row_, fit);
  if (layout.cursor.row >= first_row_ + shown_) first_row_ = layout.cursor.row + 1 - shown_;
  // The terminal's line goes on from above the screen only while the rows
  // shown start where they did.
  if (first_row_ != before) line_row_ = first_row_;
}

void Screen::draw_body(Drawing& out, const Layout& layout, std::size_t width, Ending ending) {
  const bool finished = ending == Ending::Finish;
  const std::size_t start = layout.row_starts[first_row_];
  const std::size_t last = first_row_ + shown_ - 1;
  const std::size_t end = last + 1 < layout.row_starts.size() ? layout.row_starts[last + 1] : layout.text.size();
  std::string text = layout.text.substr(start, end - start);
  // The cursor after the answer's end stands on a space written there.
  if (!finished && end == layout.text.size() && layout.cursor_at == end) text += ' ';
  const bool full = columns_of(text, layout.row_starts[last] - start, text.size(), width) >= width;
  std::size_t row = shown_ - 1;  // where the text leaves the cursor
  if (!text.empty()) out.push_back({DrawKind::Text, 0, text});
  // What is left is erased after the text. After a full row the cursor
  // still stands on its last character, which erasing would take with it:
  // the rows below are erased from the start of the next.
  if (ending == Ending::Resize) {
    // After a resize what the terminal shows below is not known: all of it.
    if (!full) {
      out.push_back({DrawKind::EraseBelow});
    } else if (drawn_rows_ > shown_) {
      out.push_back({DrawKind::NewLine});
      out.push_back({DrawKind::EraseBelow});
      ++row;
    }
  } else {
    // The rest of the row, and each row the last drawing used below it:
    // erasing the screen below would have VTE take those rows as written,
    // and scroll them up when it lays the drawing out again.
    if (!full) out.push_back({DrawKind::EraseRow});
    for (; row + 1 < drawn_rows_; ++row) {
      out.push_back({DrawKind::NewLine});
      out.push_back({DrawKind::EraseRow});
    }
  }
  if (finished) {
    // On to the start of the row after the text.
    if (row + 1 == shown_) out.push_back({DrawKind::NewLine});
    else if (row > shown_) out.push_back({DrawKind::UpToFirstColumn, row - shown_});
    return;
  }
  const std::size_t target = layout.cursor.row - first_row_;
  append_move(out, row - target, layout.cursor.column);
  cursor_row_ = target;
  drawn_rows_ = shown_;
  line_start_ = layout.row_starts[line_row_];
  line_ = layout.text.substr(line_start_, start - line_start_) + text;
  line_cursor_ = layout.cursor_at - line_start_;
  cursor_column_ = layout.cursor.column;
}

Readings Screen::readings(ScreenSize size) const {
  const std::size_t width = std::max<std::size_t>(size.width, 1);
  const Position rewrapped = position_of(line_, wrap_starts(line_, width), line_cursor_, width);
  // Cut, the rows from the line's start stay, above the screen's top too.
  Readings out{rewrapped.row, rewrapped.column, first_row_ - line_row_ + cursor_row_,
               std::min(cursor_column_, width - 1)};
  if (first_screen_row_ && size.height == height_) out.cut_row = *first_screen_row_ + cursor_row_;
  return out;
}

Drawing Screen::redraw(const LineEditor& editor, ScreenSize size) {
  const std::size_t width = std::max<std::size_t>(size.width, 1);
  if (width_ != 0 && width != width_) return follow(editor, size, std::nullopt);
  Drawing out;
  append_move(out, cursor_row_, 0);
  const Layout layout = lay_out(editor, editor.cursor(), width);
  choose_rows(layout, size.height);
  draw_body(out, layout, width, Ending::Key);
  scrolled(size);
  return out;
}

void Screen::scrolled(ScreenSize size) {
  width_ = std::max<std::size_t>(size.width, 1);
  height_ = size.height;
  // Rows written past the screen's bottom scroll it up.
  if (first_screen_row_ && height_ != 0 && *first_screen_row_ + shown_ > height_) {
    first_screen_row_ = height_ > shown_ ? height_ - shown_ : 0;
  }
}

Drawing Screen::follow(const LineEditor& editor, ScreenSize size, std::optional<CursorPlace> reply) {
  if (width_ == 0) return redraw(editor, size);
  const std::size_t width = std::max<std::size_t>(size.width, 1);
  const Followed followed = follow_rule(readings(size), reply, reflow_);
  Drawing out;
  std::size_t first_screen_row = 0;
  std::size_t above_screen = 0;
  if (followed.from_reply) {
    // Rows above the screen's top are the terminal's to keep: the drawing
    // goes on from the screen's first row.
    above_screen = followed.first_row < 0 ? static_cast<std::size_t>(-followed.first_row) : 0;
    first_screen_row = static_cast<std::size_t>(std::max<std::ptrdiff_t>(followed.first_row, 0));
    // A reply from below the screen is none the terminal could give.
    if (size.height != 0) first_screen_row = std::min(first_screen_row, size.height - 1);
    out.push_back({DrawKind::ToRow, first_screen_row});
  } else {
    append_move(out, static_cast<std::size_t>(followed.first_row), 0);
  }
  const Layout layout = lay_out(editor, editor.cursor(), width);
  const std::size_t rows = layout.row_starts.size();
  line_row_ = row_of(layout.row_starts, line_start_);
  first_row_ = std::min(line_row_ + above_screen, rows - 1);
  choose_rows(layout, size.height);
  // The text is written over whatever the terminal shows there, and all
  // that is left after it erased, to the end of the screen: erasing from
  // the first row before would copy the whole screen into tmux's
  // scrollback when that row is the screen's top. Rows below the drawing
  // are taken to be there unless the reply shows the drawing reaches the
  // screen's bottom.
  const bool at_bottom = followed.from_reply && size.height != 0 && first_screen_row + shown_ >= size.height;
  drawn_rows_ = at_bottom ? 0 : shown_ + 1;
  draw_body(out, layout, width, Ending::Resize);
  first_screen_row_.reset();
  if (followed.from_reply) first_screen_row_ = first_screen_row;
  scrolled(size);
  return out;
}

Drawing Screen::finish(const LineEditor& editor, ScreenSize size) {
  const std::size_t width = std::max<std::size_t>(size.width, 1);
  const Layout layout = lay_out(editor, editor.text().size(), width);
  // The rows of the text itself: a cursor at the margin adds an empty one.
  std::size_t rows = layout.row_starts.size();
  if (rows > 1 && layout.row_starts.back() == layout.text.size()) --rows;
  // From the drawing's first row on the screen: rows shown above it before
  // push the drawing down, and the whole answer goes on the screen and into
  // the scrollback.
  Drawing out;
  append_move(out, cursor_row_, 0);
  first_row_ = line_row_ < first_row_ ? std::min(first_row_, rows - 1) : 0;
  shown_ = rows - first_row_;
  draw_body(out, layout, width, Ending::Finish);
  restart();
  return out;
}

void Screen::restart() {
  width_ = 0;
  line_row_ = 0;
  first_row_ = 0;
  shown_ = 0;
  cursor_row_ = 0;
  drawn_rows_ = 0;
  line_start_ = 0;
  line_.clear();
  line_cursor_ = 0;
  cursor_column_ = 0;
  height_ = 0;
  first_screen_row_.reset();
}

}  // namespace lineeditor
