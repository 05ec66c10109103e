// Draws the prompt and the answer on a terminal, wrapped over as many rows
// as the answer needs, with the cursor at its place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dialogue/line_editor.h"

namespace dialogue {

class Screen {
 public:
  explicit Screen(std::string_view prompt) : prompt_(prompt) {}

  // The bytes that redraw everything from the row the terminal's cursor is
  // on now and leave it at the editor's cursor. A character takes the
  // columns terminals give it: two for East Asian wide ones, none for
  // combining marks, one for the rest.
  std::string redraw(const LineEditor& editor, std::size_t width);

  // The bytes that show the whole answer and end it with one line break.
  std::string finish(const LineEditor& editor);

  // The terminal's cursor is at the start of a fresh line (after the program
  // was stopped and continued).
  void restart() { cursor_row_ = 0; }

  struct Position {
    std::size_t row;
    std::size_t column;
  };

 private:
  std::string redraw_from_top(const LineEditor& editor);

  std::string_view prompt_;
  std::size_t cursor_row_ = 0;  // the cursor's row, counted from the prompt's
};

}  // namespace dialogue
