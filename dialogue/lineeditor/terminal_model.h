// A terminal as far as the line editor's drawing uses one, for tests: a
// grid of cells, the cursor with the margin's pending wrap, scrolling, and
// counts of what a drawing must never do.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/lineeditor/line_editor.h"
#include "dialogue/lineeditor/screen.h"

namespace lineeditor {

class TerminalModel {
 public:
  TerminalModel(std::size_t width, std::size_t height)
      : width_(width), height_(height), cells_(height, std::vector<std::string>(width, " ")) {}

  void write(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[at]);
      if (byte == 0x1b) {
        at = escape(bytes, at);
      } else if (byte == '\r') {
        column_ = 0;
        ++at;
      } else if (byte == '\n') {
        line_feed();
        ++at;
      } else if (byte < 0x20 || byte == 0x7f) {
        ++unknown_;
        ++at;
      } else {
        const std::size_t length = char_length(bytes, at);
        put(bytes.substr(at, length), char_columns(bytes, at, length));
        at += length;
      }
    }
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
  // Erasures of the whole screen, which some terminals save into the scrollback.
  std::size_t screen_erases() const { return screen_erases_; }
  // Bytes this model does not know.
  std::size_t unknown() const { return unknown_; }

 private:
  void line_feed() {
    if (row_ + 1 < height_) {
      ++row_;
      return;
    }
    ++scrolled_;
    cells_.erase(cells_.begin());
    cells_.emplace_back(width_, " ");
  }

  void put(std::string_view character, std::size_t columns) {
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

  std::size_t escape(std::string_view bytes, std::size_t at) {
    if (at + 1 >= bytes.size() || bytes[at + 1] != '[') {
      ++unknown_;
      return at + 1;
    }
    std::size_t end = at + 2;
    std::size_t count = 0;
    bool has_count = false;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') {
      count = count * 10 + static_cast<std::size_t>(bytes[end] - '0');
      has_count = true;
      ++end;
    }
    if (end >= bytes.size()) {
      ++unknown_;
      return end;
    }
    if (!has_count) count = 1;
    const std::size_t here = std::min(column_, width_ - 1);
    switch (bytes[end]) {
      case 'A':
        if (count > row_) ++clamped_;
        row_ -= std::min(count, row_);
        column_ = here;
        break;
      case 'C':
        column_ = std::min(here + count, width_ - 1);
        break;
      case 'F':  // up, to the first column
        if (count > row_) ++clamped_;
        row_ -= std::min(count, row_);
        column_ = 0;
        break;
      case 'G':  // to a column, counted from 1
        column_ = std::min(count == 0 ? 0 : count - 1, width_ - 1);
        break;
      case 'K':
        if (has_count) ++unknown_;
        for (std::size_t c = here; c < width_; ++c) cells_[row_][c].assign(1, ' ');
        break;
      case 'J':
        if (has_count) ++unknown_;
        if (row_ == 0 && here == 0) ++screen_erases_;
        for (std::size_t c = here; c < width_; ++c) cells_[row_][c].assign(1, ' ');
        for (std::size_t r = row_ + 1; r < height_; ++r) cells_[r].assign(width_, " ");
        break;
      default:
        ++unknown_;
    }
    return end + 1;
  }

  std::size_t width_;
  std::size_t height_;
  std::vector<std::vector<std::string>> cells_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  std::size_t scrolled_ = 0;
  std::size_t clamped_ = 0;
  std::size_t screen_erases_ = 0;
  std::size_t unknown_ = 0;
};

}  // namespace lineeditor
