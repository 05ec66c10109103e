// A plain terminal screen that carries out drawings: a grid of cells, a
// width and a height, with autowrap and a scrollback, as every terminal
// has them. It is stricter than terminals in a few places where they and
// the Windows console disagree, or where a drawing would write over rows
// that are no longer its own, and says so.
//
// A cell holds one character's bytes with the zero-width characters after
// it; a space and a blank cell are the same. A wide character takes two
// cells, one in a grid one column wide. The rows are counted from the
// first row of the scrollback, so a row keeps its number as the screen
// scrolls.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/lineeditor/drawing.h"
#include "dialogue/lineeditor/line_editor.h"

namespace lineeditor {

class ScreenGrid {
 public:
  struct Cell {
    std::string text;        // empty for a blank
    bool wide_tail = false;  // the second cell of a wide character
    bool blank() const { return text.empty() && !wide_tail; }
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  // A screen `height` rows high (at least 1) with `rows_above` written in
  // the rows above the cursor, each cut at the width, the oldest in the
  // scrollback when the screen has too few rows for them; the cursor at
  // the start of the row after them.
  ScreenGrid(std::size_t width, std::size_t height, const std::vector<std::string>& rows_above = {})
      : width_(std::max<std::size_t>(width, 1)), height_(std::max<std::size_t>(height, 1)) {
    for (const std::string& row : rows_above) {
      std::size_t end = 0;
      for (std::size_t columns = 0; end < row.size();) {
        const std::size_t length = char_length(row, end);
        columns += std::min(char_columns(row, end, length), width_);
        if (columns > width_) break;
        end += length;
      }
      write(std::string_view(row).substr(0, end));
      next_row();
    }
  }

  // Carries out one operation. Returns what it did wrong, or nullptr:
  // characters or an erase while a wrap is pending (terminals and the
  // Windows console put those in different places), a move below the
  // screen, or one above its top, into rows that have gone to the
  // scrollback. The operation is carried out anyway, as far as the screen
  // goes.
  const char* apply(const DrawOp& op) {
    const char* fault = nullptr;
    const std::size_t row_on_screen = row_ - top_;
    switch (op.kind) {
      case DrawKind::Text:
        if (pending_wrap_) fault = "text while a wrap is pending";
        write(op.text);
        return fault;
      case DrawKind::EraseRow:
      case DrawKind::EraseBelow:
        if (pending_wrap_) fault = "an erase while a wrap is pending";
        erase_row(row_, column_);
        if (op.kind == DrawKind::EraseBelow && rows_.size() > row_ + 1) rows_.resize(row_ + 1);
        pending_wrap_ = false;
        return fault;
      case DrawKind::NewLine:
        next_row();
        break;
      case DrawKind::ToRow:
        if (op.count >= height_) fault = "a move to a row below the screen";
        row_ = top_ + std::min(op.count, height_ - 1);
        column_ = 0;
        break;
      case DrawKind::Up:
        if (op.count > row_on_screen) fault = "a move up past the screen's top";
        row_ -= std::min(op.count, row_on_screen);
        break;
      case DrawKind::Down:
        if (op.count > height_ - 1 - row_on_screen) fault = "a move down past the screen's bottom";
        row_ += std::min(op.count, height_ - 1 - row_on_screen);
        break;
      case DrawKind::ToColumn:
        column_ = std::min(op.count, width_ - 1);
        break;
      case DrawKind::Left:
        if (op.count > column_) fault = "a move left past the row's start";
        column_ -= std::min(op.count, column_);
        break;
    }
    pending_wrap_ = false;
    return fault;
  }

  // Writes characters at the cursor as a terminal does. After the last
  // column the cursor stays on it with a wrap pending, and the next
  // character goes to the start of the next row first, scrolling the
  // screen at its bottom. A wide character that does not fit in what is
  // left of the row goes there too, and the column it skipped keeps what
  // it held.
  void write(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t length = char_length(text, at);
      const std::string_view bytes = text.substr(at, length);
      const std::size_t columns = std::min(char_columns(text, at, length), width_);
      at += length;
      if (columns == 0) {
        join(bytes);
        continue;
      }
      if (pending_wrap_ || column_ + columns > width_) next_row();
      for (std::size_t i = 0; i < columns; ++i) unhalve(row_, column_ + i);
      Cell& head = cell_at(row_, column_);
      head.text = bytes == " " ? std::string() : std::string(bytes);
      head.wide_tail = false;
      if (columns == 2) cell_at(row_, column_ + 1) = Cell{{}, true};
      column_ += columns;
      if (column_ == width_) {
        column_ = width_ - 1;
        pending_wrap_ = true;
      }
    }
  }

  std::size_t width() const { return width_; }
  std::size_t height() const { return height_; }
  std::size_t top() const { return top_; }  // the screen's first row
  std::size_t cursor_row() const { return row_; }
  std::size_t cursor_column() const { return column_; }
  bool wrap_pending() const { return pending_wrap_; }
  // The rows that may hold anything: those after them are blank.
  std::size_t rows() const { return rows_.size(); }

  const Cell& cell(std::size_t row, std::size_t column) const {
    static const Cell kBlank;
    if (row >= rows_.size() || column >= rows_[row].size()) return kBlank;
    return rows_[row][column];
  }
  bool same_row(std::size_t row, const ScreenGrid& other, std::size_t other_row) const {
    for (std::size_t column = 0; column < width_; ++column) {
      if (!(cell(row, column) == other.cell(other_row, column))) return false;
    }
    return true;
  }
  bool blank_row(std::size_t row) const {
    if (row >= rows_.size()) return true;
    return std::all_of(rows_[row].begin(), rows_[row].end(), [](const Cell& c) { return c.blank(); });
  }
  // A row as it reads, a blank as a space, without the blanks at its end.
  std::string row_text(std::size_t row) const {
    std::string out;
    for (std::size_t column = 0; column < width_; ++column) {
      const Cell& c = cell(row, column);
      if (!c.wide_tail) out += c.blank() ? std::string(" ") : c.text;
    }
    return out.erase(out.find_last_not_of(' ') + 1);
  }

 private:
  void next_row() {
    pending_wrap_ = false;
    column_ = 0;
    if (row_ + 1 == top_ + height_) ++top_;
    ++row_;
  }

  Cell& cell_at(std::size_t row, std::size_t column) {
    if (rows_.size() <= row) rows_.resize(row + 1);
    if (rows_[row].size() <= column) rows_[row].resize(column + 1);
    return rows_[row][column];
  }

  // A cell about to be written over, or erased, takes the whole of a wide
  // character with it.
  void unhalve(std::size_t row, std::size_t column) {
    if (cell(row, column).wide_tail) {
      cell_at(row, column - 1) = Cell{};
    } else if (column + 1 < width_ && cell(row, column + 1).wide_tail) {
      cell_at(row, column + 1) = Cell{};
    }
  }

  void erase_row(std::size_t row, std::size_t from) {
    unhalve(row, from);
    if (row < rows_.size() && rows_[row].size() > from) rows_[row].resize(from);
  }

  // A zero-width character joins the one before the cursor, or the one
  // under it while a wrap is pending; at a row's start it has none to join.
  void join(std::string_view bytes) {
    if (!pending_wrap_ && column_ == 0) return;
    std::size_t column = pending_wrap_ ? column_ : column_ - 1;
    if (column > 0 && cell(row_, column).wide_tail) --column;
    cell_at(row_, column).text += bytes;
  }

  std::size_t width_;
  std::size_t height_;
  std::vector<std::vector<Cell>> rows_;
  std::size_t top_ = 0;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  bool pending_wrap_ = false;
};

}  // namespace lineeditor
