#include "dialogue/lineeditor/screen.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "dialogue/lineeditor/char_width_table.h"

namespace lineeditor {
namespace {

template <std::size_t N>
bool in(const width_table::Range (&ranges)[N], char32_t code) {
  const auto after = std::upper_bound(std::begin(ranges), std::end(ranges), code,
                                      [](char32_t c, const width_table::Range& range) { return c < range.first; });
  return after != std::begin(ranges) && code <= std::prev(after)->second;
}

// Moves up so many rows and to a column, as "up, to the first column"
// and "to this column", which every terminal and the Windows console take
// alike. (wine's console loses a column move that follows a carriage
// return, so none does.)
void append_move(Drawing& out, std::size_t rows_up, std::size_t column) {
  if (rows_up > 0) out.push_back({DrawKind::UpToFirstColumn, rows_up});
  if (column > 0 || rows_up == 0) out.push_back({DrawKind::ToColumn, column});
}

}  // namespace

std::size_t char_columns(std::string_view text, std::size_t at, std::size_t length) {
  if (length == 1) return 1;
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<std::uint8_t>(text[at + i])); };
  char32_t code = byte(0) & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3Fu);
  if (in(width_table::kZero, code)) return 0;
  return in(width_table::kWide, code) ? 2 : 1;
}

// Rows break where the next character would pass the last column; a
// cursor left at the margin is shown at the start of the row after.
Screen::Layout Screen::lay_out(const LineEditor& editor, std::size_t cursor, std::size_t width) const {
  Layout layout;
  layout.text.reserve(prompt_.size() + editor.text().size());
  layout.text += prompt_;
  layout.text += editor.text();
  cursor += prompt_.size();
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

Drawing Screen::draw_rows(const Layout& layout, std::size_t first, std::size_t count) const {
  Drawing out;
  append_move(out, cursor_row_, 0);
  // Each row is erased before it is written: erasing after a full row would
  // take its last character with it.
  for (std::size_t row = first; row < first + count; ++row) {
    if (row > first) out.push_back({DrawKind::NewLine});
    out.push_back({DrawKind::EraseRow});
    const std::size_t start = layout.row_starts[row];
    const std::size_t end = row + 1 < layout.row_starts.size() ? layout.row_starts[row + 1] : layout.text.size();
    if (end > start) out.push_back({DrawKind::Text, 0, layout.text.substr(start, end - start)});
  }
  return out;
}

Drawing Screen::redraw(const LineEditor& editor, ScreenSize size) {
  const std::size_t width = std::max<std::size_t>(size.width, 1);
  const Layout layout = lay_out(editor, editor.cursor(), width);
  const std::size_t rows = layout.row_starts.size();
  const std::size_t shown = size.height == 0 ? rows : std::min(rows, size.height);
  if (size.height != 0) follow_height(size.height);

  // The rows shown move only as far as needed to keep the cursor's row in them.
  first_row_ = std::min(first_row_, rows - shown);
  if (layout.cursor.row < first_row_) first_row_ = layout.cursor.row;
  if (layout.cursor.row >= first_row_ + shown) first_row_ = layout.cursor.row + 1 - shown;

  Drawing out = draw_rows(layout, first_row_, shown);
  // Rows the last drawing used below these are left blank.
  for (std::size_t row = shown; row < drawn_rows_; ++row) {
    out.push_back({DrawKind::NewLine});
    out.push_back({DrawKind::EraseRow});
  }
  const std::size_t bottom = std::max(shown, drawn_rows_) - 1;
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
  Drawing out = draw_rows(layout, 0, rows);
  out.push_back({DrawKind::NewLine});
  restart();
  return out;
}

// A terminal made shorter keeps the cursor's row and lets go of rows above
// it into its scrollback, then of those below it; made taller again, it
// brings back the rows it let go above the cursor.
void Screen::follow_height(std::size_t height) {
  if (height > last_height_ && last_height_ != 0) {
    const std::size_t back = std::min(rows_let_go_, height - last_height_);
    cursor_row_ += back;
    drawn_rows_ += back;
    rows_let_go_ -= back;
  }
  if (cursor_row_ >= height) {
    const std::size_t gone = cursor_row_ + 1 - height;
    rows_let_go_ += gone;
    cursor_row_ -= gone;
    drawn_rows_ -= std::min(drawn_rows_, gone);
  }
  drawn_rows_ = std::min(drawn_rows_, height);
  last_height_ = height;
}

void Screen::restart() {
  cursor_row_ = 0;
  drawn_rows_ = 0;
  first_row_ = 0;
  rows_let_go_ = 0;
}

}  // namespace lineeditor
