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
// scrolls. A row the autowrap went on from is joined to the next: the two
// are one line, until the row is erased from its first column.
//
// A resize does what the terminals do (see resize()): one that cuts its
// rows, as xterm does, keeps each row's cells, those past a narrower width
// hidden until it is wider again; one that reflows, as tmux does, lays each
// line out again at the new width.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/lineeditor/drawing.h"
#include "dialogue/lineeditor/line_editor.h"
#include "dialogue/lineeditor/resize.h"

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
      next_row(false);
    }
  }

  // Carries out one operation. Returns what it did wrong, or nullptr:
  // characters, an erase or a move left while a wrap is pending (terminals
  // and the Windows console put those in different places), a move below the
  // screen, or one above its top, into rows that have gone to the
  // scrollback, or a row above the guarded ones written (see guard()).
  // The operation is carried out anyway, as far as the screen goes.
  const char* apply(const DrawOp& op) {
    const char* fault = nullptr;
    const std::size_t row_on_screen = row_ - top_;
    switch (op.kind) {
      case DrawKind::Text:
        if (pending_wrap_) fault = "text while a wrap is pending";
        if (row_ < guard_ && !op.text.empty()) fault = "a row above the guarded ones was written";
        write(op.text);
        return fault;
      case DrawKind::EraseRow:
      case DrawKind::EraseBelow:
        if (pending_wrap_) fault = "an erase while a wrap is pending";
        if (row_ < guard_) fault = "a row above the guarded ones was erased";
        erase_row(row_, column_);
        if (op.kind == DrawKind::EraseBelow && row_ + 1 < top_ + height_) {
          // The rows below are emptied: the cursor's is joined to them no
          // more.
          if (rows_.size() > row_ + 1) rows_.resize(row_ + 1);
          if (row_ < rows_.size()) rows_[row_].joined = false;
        }
        pending_wrap_ = false;
        return fault;
      case DrawKind::NewLine:
        next_row(false);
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
        // tmux takes a move left while a wrap is pending from the column
        // after the last, xterm from the last.
        if (pending_wrap_) fault = "a move left while a wrap is pending";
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
      if (pending_wrap_ || column_ + columns > width_) next_row(true);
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

  // Takes a new size as a terminal does, the height first:
  // - A shorter screen drops rows below the cursor's from its bottom, then
  //   scrolls rows into the scrollback from its top, as few as keep the
  //   cursor's row on it; a taller one takes rows back from the
  //   scrollback, as many as it has, onto its top.
  // - Cut: each row keeps its cells; those past a narrower width are
  //   hidden, and show again when it is wider, as far as xterm keeps them:
  //   on the screen up to the narrower width rounded up to a multiple of
  //   4, in the scrollback all. An erase blanks no hidden cell, and a row
  //   that the screen scrolls up onto its bottom has the hidden cells of
  //   the one that left its top, whose room xterm takes for it. The
  //   cursor stays, held within the width, and so does a pending wrap:
  //   the next character goes to the next row.
  // - Rewrap: each line, the rows joined by the autowrap, is laid out
  //   again at the new width from its first row, its cells as they were
  //   written (a column a wide character skipped is left out if nothing
  //   was ever written there), and the screen is the last rows of all,
  //   the blank rows at its bottom included. The cursor goes with the
  //   character it was on; after the end of its row's cells, to its
  //   line's end, where a wrap is pending when that fills the last row.
  //   A row that guard() protects stays protected, with its line.
  void resize(std::size_t width, std::size_t height, Reflow reflow) {
    width = std::max<std::size_t>(width, 1);
    height = std::max<std::size_t>(height, 1);
    if (height < height_) {
      const std::size_t screen_end = top_ + height;
      if (row_ >= screen_end) top_ += row_ + 1 - screen_end;
      if (rows_.size() > top_ + height) rows_.resize(top_ + height);
    } else {
      const std::size_t back = std::min(height - height_, top_);
      top_ -= back;
    }
    height_ = height;
    if (width != width_) {
      if (reflow == Reflow::Cut) {
        cut(width);
      } else {
        rewrap(width);
      }
    }
  }

  // Rows before `row` are protected: writing or erasing any of them is a
  // fault, and they keep their lines' place through a reflow.
  void guard(std::size_t row) { guard_ = row; }
  std::size_t guarded() const { return guard_; }
  // A row marked goes where a resize takes its first cell, as the cursor
  // goes.
  void mark(std::size_t row) { mark_ = row; }
  std::size_t marked() const { return mark_; }

  std::size_t width() const { return width_; }
  std::size_t height() const { return height_; }
  std::size_t top() const { return top_; }  // the screen's first row
  std::size_t cursor_row() const { return row_; }
  std::size_t cursor_column() const { return column_; }
  bool wrap_pending() const { return pending_wrap_; }
  // Where the terminal says its cursor is: its row on the screen and its
  // column. While a wrap is pending tmux says the column after the last,
  // xterm the last.
  CursorPlace reply(Reflow terminal) const {
    return {row_ - top_, column_ + (pending_wrap_ && terminal == Reflow::Rewrap ? 1 : 0)};
  }
  // The rows that may hold anything: those after them are blank.
  std::size_t rows() const { return rows_.size(); }
  // Whether the autowrap went on from the row to the next.
  bool joined(std::size_t row) const { return row < rows_.size() && rows_[row].joined; }

  // A cell as shown: past the width, a blank.
  const Cell& cell(std::size_t row, std::size_t column) const {
    static const Cell kBlank;
    if (row >= rows_.size() || column >= width_ || column >= rows_[row].cells.size()) return kBlank;
    return rows_[row].cells[column];
  }
  bool same_row(std::size_t row, const ScreenGrid& other, std::size_t other_row) const {
    for (std::size_t column = 0; column < std::max(width_, other.width_); ++column) {
      if (!(cell(row, column) == other.cell(other_row, column))) return false;
    }
    return true;
  }
  bool blank_row(std::size_t row) const {
    for (std::size_t column = 0; column < width_; ++column) {
      if (!cell(row, column).blank()) return false;
    }
    return true;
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
  struct Row {
    std::vector<Cell> cells;  // as far as written, hidden ones included
    bool joined = false;
  };

  // To the start of the next row, scrolling at the screen's bottom; by the
  // autowrap, the row is joined to the next.
  void next_row(bool wrapped) {
    if (wrapped) row_at(row_).joined = true;
    pending_wrap_ = false;
    column_ = 0;
    if (row_ + 1 == top_ + height_) {
      // The new row has what the row that left the top hid, blanks before.
      const std::vector<Cell>& left = row_at(top_).cells;
      if (left.size() > width_) {
        std::vector<Cell> hidden(width_);
        hidden.insert(hidden.end(), left.begin() + static_cast<std::ptrdiff_t>(width_), left.end());
        row_at(row_ + 1).cells = std::move(hidden);
      }
      ++top_;
    }
    ++row_;
  }

  Row& row_at(std::size_t row) {
    if (rows_.size() <= row) rows_.resize(row + 1);
    return rows_[row];
  }

  Cell& cell_at(std::size_t row, std::size_t column) {
    std::vector<Cell>& cells = row_at(row).cells;
    if (cells.size() <= column) cells.resize(column + 1);
    return cells[column];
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

  // Erases from `from` to the row's end. From its first column the row is
  // emptied, and neither it nor the row before is joined to the next any
  // more; from further on its cells are blanked and kept, as tmux keeps
  // them: they are still the line's when it is reflowed.
  void erase_row(std::size_t row, std::size_t from) {
    unhalve(row, from);
    if (from == 0 && row > 0 && row - 1 < rows_.size()) rows_[row - 1].joined = false;
    if (row >= rows_.size()) return;
    std::vector<Cell>& cells = rows_[row].cells;
    if (from == 0) {
      if (cells.size() <= width_) cells.clear();
      rows_[row].joined = false;
    }
    for (std::size_t column = from; column < cells.size() && column < width_; ++column) cells[column] = Cell{};
  }

  // A zero-width character joins the one before the cursor, or the one
  // under it while a wrap is pending; at a row's start it has none to join.
  void join(std::string_view bytes) {
    if (!pending_wrap_ && column_ == 0) return;
    std::size_t column = pending_wrap_ ? column_ : column_ - 1;
    if (column > 0 && cell(row_, column).wide_tail) --column;
    cell_at(row_, column).text += bytes;
  }

  void cut(std::size_t width) {
    if (width < width_) {
      // xterm keeps a row's cells as far as it holds room for them, in
      // fours of columns.
      const std::size_t room = (width + 3) / 4 * 4;
      for (std::size_t row = top_; row < rows_.size(); ++row) {
        if (rows_[row].cells.size() > room) rows_[row].cells.resize(room);
      }
    }
    width_ = width;
    column_ = std::min(column_, width_ - 1);
  }

  void rewrap(std::size_t width) {
    // Every row the screen has is some line's, the blank ones too.
    const std::size_t all = std::max(rows_.size(), top_ + height_);
    rows_.resize(all);
    std::vector<Row> laid;
    std::size_t row_to = 0, column_to = 0, guard_to = guard_, mark_to = mark_;
    bool pending_to = false;
    for (std::size_t first = 0; first < all;) {
      std::size_t last = first;
      while (last + 1 < all && rows_[last].joined) ++last;
      // The line's cells, and the cursor's offset in them.
      std::vector<Cell> cells;
      std::optional<std::size_t> cursor, mark;
      for (std::size_t row = first; row <= last; ++row) {
        const std::vector<Cell>& row_cells = rows_[row].cells;
        if (row == mark_) mark = cells.size();
        if (row == row_) {
          if (column_ < row_cells.size() && !pending_wrap_) cursor = cells.size() + column_;
          else cursor = static_cast<std::size_t>(-1);
        }
        const std::size_t shown = std::min(row_cells.size(), width_);
        cells.insert(cells.end(), row_cells.begin(), row_cells.begin() + static_cast<std::ptrdiff_t>(shown));
      }
      if (first == guard_) guard_to = laid.size();
      // Laid out again: a wide character that does not fit goes on to the
      // next row.
      laid.emplace_back();
      std::size_t column = 0;
      for (std::size_t at = 0; at < cells.size(); ++at) {
        const bool wide = at + 1 < cells.size() && cells[at + 1].wide_tail;
        if (cells[at].wide_tail) continue;
        const std::size_t columns = wide && width > 1 ? 2 : 1;
        if (column + columns > width) {
          laid.back().joined = true;
          laid.emplace_back();
          column = 0;
        }
        if (mark && *mark == at) mark_to = laid.size() - 1;
        if (cursor && *cursor == at) {
          row_to = laid.size() - 1;
          column_to = column;
        }
        laid.back().cells.push_back(cells[at]);
        if (columns == 2) laid.back().cells.push_back(cells[at + 1]);
        column += columns;
      }
      if (mark && *mark >= cells.size()) mark_to = laid.size() - 1;
      if (cursor && *cursor == static_cast<std::size_t>(-1)) {
        // After the end of the line: there, or on its last column with a
        // wrap pending.
        row_to = laid.size() - 1;
        column_to = std::min(column, width - 1);
        pending_to = column == width;
      }
      first = last + 1;
    }
    rows_ = std::move(laid);
    width_ = width;
    top_ = rows_.size() > height_ ? rows_.size() - height_ : 0;
    row_ = row_to;
    column_ = column_to;
    pending_wrap_ = pending_to;
    if (row_ < top_) {
      // Gone up into the scrollback with its character: to the screen's
      // first row's start.
      row_ = top_;
      column_ = 0;
      pending_wrap_ = false;
    }
    guard_ = guard_to;
    mark_ = mark_to;
    while (!rows_.empty() && rows_.back().cells.empty() && !rows_.back().joined) rows_.pop_back();
  }

  std::size_t width_;
  std::size_t height_;
  std::vector<Row> rows_;
  std::size_t top_ = 0;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  bool pending_wrap_ = false;
  std::size_t guard_ = 0;
  std::size_t mark_ = 0;
};

}  // namespace lineeditor
