#include "dialogue/lineeditor/screen.h"

#include <algorithm>
#include <cstdint>
#include <iterator>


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

// Where each row starts when a terminal wraps a drawn row's text again at
// a width.
std::vector<std::size_t> rewrapped_starts(std::string_view text, std::size_t width) {
  std::vector<std::size_t> starts{0};
  std::size_t column = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = char_length(text, i);
    const std::size_t wide = std::min(char_columns(text, i, length), width);
    if (wide > 0 && column + wide > width) {
      starts.push_back(i);
      column = 0;
    }
    column += wide;
    i += length;
  }
  return starts;
}

// The text of row `part` of those that start at `starts`.
std::string row_text(std::string_view text, const std::vector<std::size_t>& starts, std::size_t part) {
  const std::size_t end = part + 1 < starts.size() ? starts[part + 1] : text.size();
  return std::string(text.substr(starts[part], end - starts[part]));
}

}  // namespace

// Rows break where the next character would pass the last column; a
// cursor left at the margin is shown at the start of the row after.
Screen::Layout Screen::lay_out(const LineEditor& editor, std::size_t cursor, std::size_t width) const {
  Layout layout;
  layout.text.reserve(prompt_.size() + editor.text().size());
  layout.text += prompt_;
  layout.text += editor.text();
  cursor += prompt_.size();
  layout.cursor_at = cursor;
  layout.row_starts.push_back(0);
  Position at{0, 0};
  bool cursor_seen = false;
  for (std::size_t i = 0; i < layout.text.size();) {
    const std::size_t length = char_length(layout.text, i);
    // A wide character on a terminal one column wide has a row of its own.
    const std::size_t wide = std::min(char_columns(layout.text, i, length), width);
    if (wide > 0 && at.column + wide > width) {
      ++at.row;
      at.column = 0;
      layout.row_starts.push_back(i);
    }
    if (i == cursor) {
      layout.cursor = at;
      cursor_seen = true;
    }
    at.column += wide;
    i += length;
  }
  if (!cursor_seen) layout.cursor = at;
  if (layout.cursor.column >= width) {
    layout.cursor = {layout.cursor.row + 1, 0};
    if (layout.cursor.row == layout.row_starts.size()) layout.row_starts.push_back(layout.text.size());
  }
  return layout;
}

Drawing Screen::draw_rows(const Layout& layout, std::size_t first, std::size_t count, Blank blank) {
  Drawing out;
  append_move(out, cursor_row_, 0);
  drawn_text_.clear();
  continues_.clear();
  const bool all = blank == Blank::All || blank == Blank::AllFromTop;
  for (std::size_t row = first; row < first + count; ++row) {
    if (row > first) out.push_back({DrawKind::NewLine});
    // Each row is erased before it is written: erasing after a full row
    // would take its last character with it. Rows taken away with the first
    // are blank already.
    if (!all) {
      out.push_back({DrawKind::EraseRow});
    } else if (row == first) {
      const std::size_t below = std::max({last_height_, drawn_rows_, count});
      out.push_back({blank == Blank::AllFromTop ? DrawKind::EraseBelowFromTop : DrawKind::EraseBelow, below});
    }
    const std::size_t start = layout.row_starts[row];
    const std::size_t end = row + 1 < layout.row_starts.size() ? layout.row_starts[row + 1] : layout.text.size();
    std::string text = layout.text.substr(start, end - start);
    if (row == layout.cursor.row) {
      cursor_offset_ = layout.cursor_at - std::min(layout.cursor_at, start);
      // The cursor after the text stands on a space written there.
      if (blank != Blank::Finished && layout.cursor_at == layout.text.size()) text += ' ';
    }
    if (!text.empty()) out.push_back({DrawKind::Text, 0, text});
    drawn_text_.push_back(std::move(text));
    continues_.push_back(false);
  }
  return out;
}

Drawing Screen::redraw(const LineEditor& editor, ScreenSize size) {
  const std::size_t width = std::max<std::size_t>(size.width, 1);
  const Layout layout = lay_out(editor, editor.cursor(), width);
  const std::size_t rows = layout.row_starts.size();
  const std::size_t shown = size.height == 0 ? rows : std::min(rows, size.height);
  const bool rewrapped = reflow_ == Reflow::Rewrap && width != last_width_ && last_width_ != 0;
  // Rows a terminal that wraps them again brings back from its scrollback
  // may be parts of lines it wrapped.
  const bool rows_back = reflow_ == Reflow::Rewrap && size.height > last_height_ && last_height_ != 0;
  if (rewrapped) follow_width(width);
  last_width_ = width;
  if (size.height != 0) follow_height(size.height);
  const bool known = size.cursor_row != ScreenSize::kNotKnown;
  if (known) follow_cursor_row(size.cursor_row);

  // The rows shown move only as far as needed to keep the cursor's row in them.
  first_row_ = std::min(first_row_, rows - shown);
  if (layout.cursor.row < first_row_) first_row_ = layout.cursor.row;
  if (layout.cursor.row >= first_row_ + shown) first_row_ = layout.cursor.row + 1 - shown;

  // Rows that a terminal wrapped again are taken away at once, with all
  // below them: GNU screen would otherwise join them to the next when it
  // gets wider, whatever is written on them.
  // (A screen of one row has none below to blank.)
  Blank blank = Blank::EachRow;
  if ((rewrapped || rows_back) && size.height != 1) {
    blank = known && cursor_row_ == size.cursor_row ? Blank::AllFromTop : Blank::All;
  }
  Drawing out = draw_rows(layout, first_row_, shown, blank);
  // Rows the last drawing used below these are left blank.
  const std::size_t below = blank == Blank::EachRow ? drawn_rows_ : 0;
  for (std::size_t row = shown; row < below; ++row) {
    out.push_back({DrawKind::NewLine});
    out.push_back({DrawKind::EraseRow});
  }
  const std::size_t bottom = std::max(shown, below) - 1;
  const std::size_t target = layout.cursor.row - first_row_;
  append_move(out, bottom - target, layout.cursor.column);
  cursor_row_ = target;
  drawn_rows_ = shown;
  return out;
}

Drawing Screen::finish(const LineEditor& editor, ScreenSize size) {
  const std::size_t width = std::max<std::size_t>(size.width, 1);
  const Layout layout = lay_out(editor, editor.text().size(), width);
  // The rows of the text itself: a cursor at the margin adds an empty one.
  std::size_t rows = layout.row_starts.size();
  if (rows > 1 && layout.row_starts.back() == layout.text.size()) --rows;
  Drawing out = draw_rows(layout, 0, rows, Blank::Finished);
  out.push_back({DrawKind::NewLine});
  restart();
  return out;
}

// A terminal that wraps its rows again puts each drawn row's text over as
// many rows as it takes at the new width, the cursor's character with it.
// (One that cuts them keeps them where they were.)
void Screen::follow_width(std::size_t width) {
  std::vector<std::string> rows;
  std::vector<bool> continues;
  std::size_t cursor_row = 0;
  for (std::size_t row = 0; row < drawn_text_.size(); ++row) {
    const std::string& text = drawn_text_[row];
    const std::vector<std::size_t> starts = rewrapped_starts(text, width);
    for (std::size_t part = 0; part < starts.size(); ++part) {
      if (row == cursor_row_ && starts[part] <= cursor_offset_) cursor_row = rows.size();
      rows.push_back(row_text(text, starts, part));
      continues.push_back(part > 0 || continues_[row]);
    }
  }
  drawn_text_ = std::move(rows);
  continues_ = std::move(continues);
  cursor_row_ = cursor_row;
  drawn_rows_ = drawn_text_.size();
}

// A terminal made shorter keeps the cursor's row and lets go of rows above
// it into its scrollback, then of those below it; made taller again, it
// brings back the rows it let go above the cursor.
void Screen::follow_height(std::size_t height) {
  if (height > last_height_ && last_height_ != 0) bring_back(std::min(rows_let_go(), height - last_height_));
  if (cursor_row_ >= height) let_go(cursor_row_ + 1 - height);
  drawn_rows_ = std::min(drawn_rows_, height);
  last_height_ = height;
}

// The rows above the cursor that the terminal shows are known: fewer than
// were drawn, and it let go of the others; more, and the first of them are
// those it let go before, brought back.
void Screen::follow_cursor_row(std::size_t row) {
  if (cursor_row_ > row) let_go(cursor_row_ - row);
  bring_back(std::min(rows_let_go(), row - cursor_row_));
}

// The scrollback keeps each row let go as a line of its own, or as part of
// the line let go just before it; a terminal that wraps its rows again
// wraps them there too.
void Screen::let_go(std::size_t rows) {
  for (std::size_t row = 0; row < rows && row < drawn_text_.size(); ++row) {
    if (continues_[row] && !let_go_.empty()) {
      let_go_.back() += drawn_text_[row];
    } else {
      let_go_.push_back(drawn_text_[row]);
    }
  }
  const auto gone = static_cast<std::ptrdiff_t>(std::min(rows, drawn_text_.size()));
  drawn_text_.erase(drawn_text_.begin(), drawn_text_.begin() + gone);
  continues_.erase(continues_.begin(), continues_.begin() + gone);
  if (!continues_.empty()) continues_.front() = false;
  cursor_row_ -= rows;
  drawn_rows_ -= std::min(drawn_rows_, rows);
}

std::size_t Screen::rows_let_go() const {
  if (reflow_ == Reflow::Cut) return let_go_.size();
  std::size_t rows = 0;
  for (const std::string& line : let_go_) rows += rewrapped_starts(line, last_width_).size();
  return rows;
}

// The rows come back from the end of the scrollback, above the drawn ones.
void Screen::bring_back(std::size_t rows) {
  for (std::size_t left = rows; left > 0 && !let_go_.empty();) {
    std::string& line = let_go_.back();
    std::vector<std::size_t> starts{0};
    if (reflow_ == Reflow::Rewrap) starts = rewrapped_starts(line, last_width_);
    const std::size_t kept = starts.size() > left ? starts.size() - left : 0;
    for (std::size_t part = starts.size(); part-- > kept;) {
      drawn_text_.insert(drawn_text_.begin(), row_text(line, starts, part));
      continues_.insert(continues_.begin(), part > kept);
    }
    left -= starts.size() - kept;
    if (kept == 0) {
      let_go_.pop_back();
    } else {
      line.resize(starts[kept]);
    }
  }
  cursor_row_ += rows;
  drawn_rows_ += rows;
}

void Screen::restart() {
  cursor_row_ = 0;
  drawn_rows_ = 0;
  first_row_ = 0;
  let_go_.clear();
  drawn_text_.clear();
  continues_.clear();
  cursor_offset_ = 0;
}

}  // namespace lineeditor
