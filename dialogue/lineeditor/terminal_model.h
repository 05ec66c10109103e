// A terminal as far as the line editor's drawing uses one, for tests: a
// grid of cells that takes the drawing's operations as they are, the cursor
// with the margin's pending wrap, scrolling, and counts of what a drawing
// must never do.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/lineeditor/drawing.h"
#include "dialogue/lineeditor/line_editor.h"
#include "dialogue/lineeditor/screen.h"

namespace lineeditor {

class TerminalModel {
 public:
  TerminalModel(std::size_t width, std::size_t height)
      : width_(width), height_(height), cells_(height, std::vector<std::string>(width, " ")) {}

  void draw(const Drawing& drawing) {
    for (const DrawOp& op : drawing) apply(op);
  }

  // Takes a new size as xterm does: a shorter screen keeps the cursor's row
  // and lets go of rows above it into the scrollback first, a taller one
  // brings them back, and a narrower one cuts its rows.
  void resize(std::size_t width, std::size_t height) {
    if (row_ >= height) {
      const std::size_t gone = row_ + 1 - height;
      for (std::size_t i = 0; i < gone; ++i) scroll_off();
      row_ -= gone;
    }
    while (cells_.size() < height && !scrollback_.empty()) {
      cells_.insert(cells_.begin(), scrollback_.back());
      scrollback_.pop_back();
      ++row_;
    }
    cells_.resize(height, std::vector<std::string>(width, " "));
    for (auto& cells : cells_) cells.resize(width, " ");
    width_ = width;
    height_ = height;
    column_ = std::min(column_, width);
  }

  std::size_t row() const { return row_; }
  // The cursor's column; the width itself while a wrap is pending.
  std::size_t column() const { return column_; }
  std::string row_text(std::size_t row) const {
    std::string text;
    for (const std::string& cell : cells_[row]) text += cell;
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
  }
  // Rows scrolled off the top into the scrollback.
  std::size_t scrolled() const { return scrolled_; }
  // Cursor moves that ran into the screen's top, which a drawing must not ask for.
  std::size_t clamped() const { return clamped_; }
  // Control bytes in the text, which a terminal would act on.
  std::size_t control_bytes() const { return control_bytes_; }

 private:
  void line_feed() {
    if (row_ + 1 < height_) {
      ++row_;
      return;
    }
    scroll_off();
    cells_.emplace_back(width_, " ");
  }

  void scroll_off() {
    ++scrolled_;
    scrollback_.push_back(cells_.front());
    cells_.erase(cells_.begin());
  }

  void put(std::string_view character, std::size_t columns) {
    columns = std::min(columns, width_);
    if (columns == 0) {
      if (column_ > 0) cells_[row_][column_ - 1] += character;
      return;
    }
    if (column_ + columns > width_) {
      column_ = 0;
      line_feed();
    }
    cells_[row_][column_] = std::string(character);
    if (columns == 2) cells_[row_][column_ + 1] = "";
    column_ += columns;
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
        column_ = 0;
        line_feed();
        break;
      case DrawKind::EraseRow:
        for (std::size_t c = here; c < width_; ++c) cells_[row_][c].assign(1, ' ');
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
  std::vector<std::vector<std::string>> cells_;
  std::vector<std::vector<std::string>> scrollback_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  std::size_t scrolled_ = 0;
  std::size_t clamped_ = 0;
  std::size_t control_bytes_ = 0;
};

}  // namespace lineeditor
