#include "dialogue/screen.h"

namespace dialogue {
namespace {

void append_move(std::string& out, std::size_t count, char direction) {
  if (count == 0) return;
  out += "\x1b[";
  out += std::to_string(count);
  out += direction;
}

}  // namespace

std::string Screen::redraw_from_top(const LineEditor& editor) {
  std::string out;
  append_move(out, cursor_row_, 'A');
  out += "\r\x1b[J";
  out += prompt_;
  out += editor.text();
  return out;
}

std::string Screen::redraw(const LineEditor& editor, std::size_t width) {
  if (width == 0) width = 1;
  std::string out = redraw_from_top(editor);
  const std::size_t prompt_columns = char_count(prompt_);
  const std::size_t end = prompt_columns + char_count(editor.text());
  const std::size_t cursor = prompt_columns + editor.cursor_column();
  // A line that fills the last column leaves the terminal's cursor waiting
  // at the margin; a line break puts it plainly on the next row.
  if (end > 0 && end % width == 0) out += "\r\n";
  const std::size_t end_row = end / width;
  const std::size_t cursor_row = cursor / width;
  append_move(out, end_row - cursor_row, 'A');
  out += '\r';
  append_move(out, cursor % width, 'C');
  cursor_row_ = cursor_row;
  return out;
}

std::string Screen::finish(const LineEditor& editor) {
  std::string out = redraw_from_top(editor);
  out += "\r\n";
  cursor_row_ = 0;
  return out;
}

}  // namespace dialogue
