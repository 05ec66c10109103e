#include "dialogue/screen.h"

#include <array>
#include <cstdint>
#include <utility>

namespace dialogue {
namespace {

using Range = std::pair<char32_t, char32_t>;

// Characters that terminals show two columns wide: the East Asian wide and
// fullwidth blocks and the emoji pictographs.
constexpr std::array kWide = {
    Range{0x1100, 0x115F},   Range{0x2E80, 0x303E},   Range{0x3041, 0x33FF}, Range{0x3400, 0x4DBF},
    Range{0x4E00, 0x9FFF},   Range{0xA000, 0xA4CF},   Range{0xAC00, 0xD7A3}, Range{0xF900, 0xFAFF},
    Range{0xFE30, 0xFE4F},   Range{0xFF00, 0xFF60},   Range{0xFFE0, 0xFFE6}, Range{0x1F300, 0x1F64F},
    Range{0x1F900, 0x1F9FF}, Range{0x20000, 0x3FFFD},
};

// Characters that take no column of their own: combining marks, zero-width
// spaces and joiners, variation selectors.
constexpr std::array kZeroWidth = {
    Range{0x0300, 0x036F}, Range{0x1AB0, 0x1AFF}, Range{0x1DC0, 0x1DFF},
    Range{0x200B, 0x200F}, Range{0x20D0, 0x20FF}, Range{0xFE00, 0xFE0F}, Range{0xFE20, 0xFE2F},
};

template <std::size_t N>
bool in(const std::array<Range, N>& ranges, char32_t code) {
  for (const auto& [first, last] : ranges) {
    if (code >= first && code <= last) return true;
  }
  return false;
}

// The columns the character of `length` bytes at `at` takes; a byte that is
// no valid sequence shows as one replacement character.
std::size_t columns(std::string_view text, std::size_t at, std::size_t length) {
  if (length == 1) return 1;
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<std::uint8_t>(text[at + i])); };
  char32_t code = byte(0) & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (byte(i) & 0x3Fu);
  if (in(kZeroWidth, code)) return 0;
  return in(kWide, code) ? 2 : 1;
}

// Where the terminal's cursor stands after writing `text` from `from`, on
// a terminal `width` columns wide; a column of `width` is the margin, where
// the next character wraps.
Screen::Position advance(Screen::Position from, std::string_view text, std::size_t width) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = char_length(text, at);
    const std::size_t wide = columns(text, at, length);
    if (wide > 0 && from.column + wide > width) {
      ++from.row;
      from.column = 0;
    }
    from.column += wide;
    at += length;
  }
  return from;
}

// A cursor at the margin is shown at the start of the next row.
Screen::Position shown(Screen::Position position, std::size_t width) {
  if (position.column < width) return position;
  return {position.row + 1, 0};
}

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
  if (width < 2) width = 2;  // room for a wide character
  std::string out = redraw_from_top(editor);
  const std::string_view text = editor.text();
  const Position after_prompt = advance({0, 0}, prompt_, width);
  const Position cursor = shown(advance(after_prompt, text.substr(0, editor.cursor()), width), width);
  const Position end = advance(after_prompt, text, width);
  // A line that fills the last column leaves the terminal's cursor waiting
  // at the margin; a line break puts it plainly on the next row.
  if (end.column == width) out += "\r\n";
  append_move(out, shown(end, width).row - cursor.row, 'A');
  out += '\r';
  append_move(out, cursor.column, 'C');
  cursor_row_ = cursor.row;
  return out;
}

std::string Screen::finish(const LineEditor& editor) {
  std::string out = redraw_from_top(editor);
  out += "\r\n";
  cursor_row_ = 0;
  return out;
}

}  // namespace dialogue
