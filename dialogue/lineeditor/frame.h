// What the terminal shows of the drawing: its rows from the first that is
// still on the screen, the text each holds, the columns written on each,
// which rows the terminal wrapped into the next, and its cursor. The frame
// changes only as something is written to the terminal: each method that
// changes it adds the operations that do so to a drawing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/lineeditor/drawing.h"
#include "dialogue/lineeditor/layout.h"

namespace lineeditor {

class Frame {
 public:
  // The text the rows show, from row 0, and where each row begins in it.
  const std::string& text() const { return text_; }
  const std::vector<std::size_t>& starts() const { return starts_; }
  // The rows the frame holds, written or not.
  std::size_t rows() const { return columns_.size(); }
  Position cursor() const { return cursor_; }
  bool wrap_pending() const { return wrap_pending_; }
  // The columns written on `row`.
  std::size_t columns(std::size_t row) const { return row < columns_.size() ? columns_[row] : 0; }
  // Whether the terminal wrapped `row` into the next.
  bool joined(std::size_t row) const { return row < joined_.size() && joined_[row]; }

  // Nothing known of `rows` rows from the cursor's, the cursor at the
  // first's start: they may hold anything, as many columns as `width`, or
  // nothing the drawing wrote (`width` 0).
  void unknown(std::size_t rows, std::size_t width);
  // Nothing on the terminal is the drawing's any more.
  void clear() { *this = Frame(); }

  // Moves the cursor to `to`.
  void move(Drawing& out, Position to);
  // Carries the rows from what they show to `want` (their text from row 0
  // on), writing from the first difference on and erasing what is left;
  // with `known` false nothing of what they show is taken to be right, and
  // after the text each of the rows the frame holds is erased (the screen
  // to its end when they reach its bottom, or where that is is not known).
  // `rows_to_bottom`: the rows from row 0 to the screen's bottom, when
  // known, so that no line feed scrolls a screen the drawing reaches the
  // bottom of.
  void carry(Drawing& out, const Rows& want, bool known, std::optional<std::size_t> rows_to_bottom);
  // Writes characters at the cursor, at `width`, as the terminal wraps
  // them.
  void write(Drawing& out, std::string_view text, std::size_t width);
  // Erases the cursor's row from the cursor on.
  void erase_row(Drawing& out);
  // Rows that left the screen's top: the first `gone` rows, which held the
  // first `bytes` bytes of the text.
  void scrolled_off(std::size_t gone, std::size_t bytes);

 private:
  // Makes sure `row` is one of the frame's.
  void hold(std::size_t row);

  std::string text_;
  std::vector<std::size_t> starts_;
  std::vector<std::size_t> columns_;  // the columns each row holds written
  std::vector<bool> joined_;          // whether the terminal wrapped each row into the next
  Position cursor_{0, 0};
  bool wrap_pending_ = false;         // the cursor on the last column after writing it
};

}  // namespace lineeditor
