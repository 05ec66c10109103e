// A terminal as far as the line editor's drawing uses one, for tests: a
// grid of cells that takes the drawing's operations as they are, the cursor
// with the margin's pending wrap, scrolling, and counts of what a drawing
// must never do.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "dialogue/lineeditor/drawing.h"
#include "dialogue/lineeditor/line_editor.h"
#include "dialogue/lineeditor/screen.h"

namespace lineeditor {

// The terminals whose ways the model follows where they differ.
enum class TerminalKind { Xterm, Tmux, GnuScreen };

class TerminalModel {
 public:
  TerminalModel(std::size_t width, std::size_t height, TerminalKind kind = TerminalKind::Xterm)
      : width_(width), height_(height), kind_(kind), rows_(height, Row(width)) {}

  void draw(const Drawing& drawing) {
    for (const DrawOp& op : drawing) apply(op);
  }

  // Takes a new size. A shorter screen keeps the cursor's row and lets go of
  // rows above it into the scrollback first, a taller one brings them back.
  // xterm cuts the rows at a new width; tmux and GNU screen wrap each line
  // again, the scrollback's too, and show the last rows: a cursor whose row
  // went into the scrollback goes to the top left.
  void resize(std::size_t width, std::size_t height) {
    if (width != width_ && kind_ != TerminalKind::Xterm) rewrap(width);
    if (row_ >= height) {
      const std::size_t gone = row_ + 1 - height;
      for (std::size_t i = 0; i < gone; ++i) scroll_off();
      row_ -= gone;
    }
    while (rows_.size() < height && !scrollback_.empty()) {
      rows_.insert(rows_.begin(), scrollback_.back());
      scrollback_.pop_back();
      ++row_;
    }
    rows_.resize(height, Row(width));
    for (Row& row : rows_) row.cut(width);
    width_ = width;
    height_ = height;
    column_ = std::min(column_, width - 1);
  }

  std::size_t row() const { return row_; }
  // The cursor's column; the width itself while a wrap is pending.
  std::size_t column() const { return column_; }
  std::string row_text(std::size_t row) const { return text_of(rows_[row]); }
  // The scrollback's rows and then the screen's, as row_text gives them.
  std::vector<std::string> all_rows() const {
    std::vector<std::string> out;
    for (const Row& row : scrollback_) out.push_back(text_of(row));
    for (const Row& row : rows_) out.push_back(text_of(row));
    return out;
  }
  // Rows scrolled off the top into the scrollback.
  std::size_t scrolled() const { return scrolled_; }
  // Cursor moves that ran into the screen's top, which a drawing must not ask for.
  std::size_t clamped() const { return clamped_; }
  // Control bytes in the text, which a terminal would act on.
  std::size_t control_bytes() const { return control_bytes_; }
  // Rows blanked from elsewhere than their first column.
  std::size_t misplaced() const { return misplaced_; }

 private:
  struct Row {
    explicit Row(std::size_t width) : cells(width, " ") {}
    void cut(std::size_t width) {
      cells.resize(width, " ");
      used = std::min(used, width);
    }
    void erase_from(std::size_t column) {
      for (std::size_t c = column; c < cells.size(); ++c) cells[c].assign(1, ' ');
      used = std::min(used, column);
    }
    std::vector<std::string> cells;  // a wide character's second cell is ""
    std::size_t used = 0;            // cells written, up to the last one
    bool wrapped = false;            // its line goes on in the next row
  };

  static std::string text_of(const Row& row) {
    std::string text;
    for (const std::string& cell : row.cells) text += cell;
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
  }

  void line_feed() {
    if (row_ + 1 < height_) {
      ++row_;
      return;
    }
    scroll_off();
    rows_.emplace_back(width_);
  }

  void scroll_off() {
    ++scrolled_;
    scrollback_.push_back(rows_.front());
    rows_.erase(rows_.begin());
  }

  void put(std::string_view character, std::size_t columns) {
    columns = std::min(columns, width_);
    if (columns == 0) {
      if (column_ > 0) rows_[row_].cells[column_ - 1] += character;
      return;
    }
    if (column_ + columns > width_) {
      rows_[row_].wrapped = true;
      column_ = 0;
      line_feed();
    }
    Row& row = rows_[row_];
    row.cells[column_] = std::string(character);
    if (columns == 2) row.cells[column_ + 1] = "";
    column_ += columns;
    row.used = std::max(row.used, column_);
  }

  // Joins the rows of each line and wraps it again at the new width.
  void rewrap(std::size_t width) {
    std::vector<Row> all = scrollback_;
    all.insert(all.end(), rows_.begin(), rows_.end());
    const std::size_t cursor_row = scrollback_.size() + row_;
    std::vector<Row> out;
    std::size_t new_row = 0;
    std::size_t new_column = 0;
    for (std::size_t first = 0; first < all.size();) {
      std::vector<std::string> line;
      std::size_t cursor_at = std::string::npos;
      std::size_t last = first;
      for (;; ++last) {
        if (last == cursor_row) cursor_at = line.size() + column_;
        line.insert(line.end(), all[last].cells.begin(), all[last].cells.begin() + static_cast<std::ptrdiff_t>(all[last].used));
        if (!all[last].wrapped || last + 1 == all.size()) break;
      }
      out.emplace_back(width);
      std::size_t column = 0;
      std::vector<std::pair<std::size_t, std::size_t>> where(line.size());  // each cell's new row and column
      for (std::size_t cell = 0; cell < line.size();) {
        const std::size_t columns = cell + 1 < line.size() && line[cell + 1].empty() ? 2 : 1;
        const std::size_t shown = std::min(columns, width);
        if (column + shown > width) {
          out.back().wrapped = true;
          out.emplace_back(width);
          column = 0;
        }
        for (std::size_t i = 0; i < columns; ++i) where[cell + i] = {out.size() - 1, column + std::min(i, shown - 1)};
        out.back().cells[column] = line[cell];
        if (shown == 2) out.back().cells[column + 1] = "";
        column += shown;
        out.back().used = column;
        cell += columns;
      }
      if (cursor_at < line.size()) {
        std::tie(new_row, new_column) = where[cursor_at];
      } else if (cursor_at != std::string::npos) {
        // After the line's end, where the line would go on: GNU screen
        // starts a new row for a cursor that would be past the margin,
        // tmux leaves it there with the wrap pending.
        new_row = out.size() - 1;
        new_column = column + cursor_at - line.size();
        if (new_column >= width && kind_ == TerminalKind::GnuScreen) {
          out.emplace_back(width);
          new_row = out.size() - 1;
          new_column = 0;
        }
        new_column = std::min(new_column, width);
      }
      first = last + 1;
    }
    // Blank rows below the cursor go first, as tmux lets them go.
    while (out.size() > height_ && out.size() > new_row + 1 && out.back().used == 0) out.pop_back();
    while (out.size() < height_) out.emplace_back(width);
    const std::size_t kept = out.size() - height_;
    scrollback_.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(kept));
    rows_.assign(out.begin() + static_cast<std::ptrdiff_t>(kept), out.end());
    if (new_row < kept) {
      row_ = 0;
      column_ = 0;
    } else {
      row_ = new_row - kept;
      column_ = new_column;
    }
  }

  void apply(const DrawOp& op) {
    const std::size_t here = std::min(column_, width_ - 1);
    switch (op.kind) {
      case DrawKind::Text:
        for (std::size_t at = 0; at < op.text.size();) {
          const auto byte = static_cast<unsigned char>(op.text[at]);
          const std::size_t length = char_length(op.text, at);
          if (byte < 0x20 || byte == 0x7f) ++control_bytes_;
          else put(std::string_view(op.text).substr(at, length), char_columns(op.text, at, length));
          at += length;
        }
        break;
      case DrawKind::NewLine:
        // GNU screen keeps a row's part in a line that it wrapped again,
        // tmux takes a new line as its end.
        if (kind_ != TerminalKind::GnuScreen) rows_[row_].wrapped = false;
        column_ = 0;
        line_feed();
        break;
      case DrawKind::EraseRow:
        rows_[row_].erase_from(here);
        break;
      case DrawKind::EraseBelow:
        // Blank rows put in at the cursor's, those from there down going off
        // the bottom: lines of their own, and nothing goes into the scrollback.
        if (column_ != 0) ++misplaced_;
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(row_), std::min(op.count, height_ - row_), Row(width_));
        rows_.resize(height_, Row(width_));
        break;
      case DrawKind::UpToFirstColumn:
        if (op.count > row_) ++clamped_;
        row_ -= std::min(op.count, row_);
        column_ = 0;
        break;
      case DrawKind::ToColumn:
        column_ = std::min(op.count, width_ - 1);
        break;
    }
  }

  std::size_t width_;
  std::size_t height_;
  TerminalKind kind_;
  std::vector<Row> rows_;
  std::vector<Row> scrollback_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  std::size_t scrolled_ = 0;
  std::size_t clamped_ = 0;
  std::size_t control_bytes_ = 0;
  std::size_t misplaced_ = 0;
};

}  // namespace lineeditor
