/*
 * Splits text into rows at a given width and maps byte offsets to rows and columns. Rows are held
 * as the byte offsets where they begin, the first of them 0, so the lookups depend on starts made
 * from the same text and width. Each walk steps by whole characters and measures them with one
 * clamped column count, which keeps wrapping and positions in agreement.
 */
#include "dialogue/lineeditor/layout.h"

#include <algorithm>

#include "dialogue/lineeditor/line_editor.h"

namespace lineeditor {

std::size_t columns_in(std::string_view text, std::size_t at, std::size_t width) {
  return std::min(char_columns(text, at, char_length(text, at)), width);
}

std::vector<std::size_t> wrap_starts(std::string_view text, std::size_t width) {
  std::vector<std::size_t> starts{0};
  std::size_t column = 0;
  for (std::size_t i = 0; i < text.size(); i += char_length(text, i)) {
    const std::size_t wide = columns_in(text, i, width);
    // At width 5, a two-column character at column 4 would reach 6, so it starts the next row.
    // Zero-width characters never break a row.
    if (wide > 0 && column + wide > width) {
      starts.push_back(i);
      column = 0;
    }
    column += wide;
  }
  return starts;
}

std::size_t columns_of(std::string_view text, std::size_t from, std::size_t to, std::size_t width) {
  std::size_t columns = 0;
  for (std::size_t i = from; i < to; i += char_length(text, i)) columns += columns_in(text, i, width);
  return columns;
}

std::size_t row_of(const std::vector<std::size_t>& starts, std::size_t at) {
  // With starts {0, 80}, byte 79 gives row 0 and byte 80 row 1.
  return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
}

std::size_t character_at(std::string_view text, const std::vector<std::size_t>& starts, std::size_t at,
                         std::size_t width) {
  std::size_t start = starts[row_of(starts, at)];
  for (std::size_t i = start; i < text.size() && i <= at; i += char_length(text, i)) {
    // Marks leave the start on the character they follow.
    if (columns_in(text, i, width) > 0) start = i;
  }
  return start;
}

Position position_of(std::string_view text, const std::vector<std::size_t>& starts, std::size_t at,
                     std::size_t width) {
  const std::size_t row = row_of(starts, at);
  return {row, columns_of(text, starts[row], at, width)};
}

Position advance(Position from, std::string_view text, std::size_t width) {
  for (std::size_t i = 0; i < text.size(); i += char_length(text, i)) {
    const std::size_t wide = columns_in(text, i, width);
    if (wide == 0) continue;
    if (from.column + wide > width) from = {from.row + 1, 0};
    from.column += wide;
  }
  return from;
}

Position Rows::place(std::size_t at) const {
  // Bytes before these rows count as their first byte, those past the text as its end.
  const std::size_t at_byte = std::min(at - std::min(at, from), text.size());
  Position position = position_of(text, starts, at_byte, width);
  if (position.column >= width) position = {position.row + 1, 0};
  return position;
}

Rows rows_from(std::string_view text, std::size_t from, std::size_t width, std::size_t most) {
  Rows rows{std::string(text.substr(from)), wrap_starts(text.substr(from), width), width, from};
  if (rows.starts.size() > most) {
    // The first dropped row's start is where the kept text ends, so it is read before the starts
    // are cut.
    rows.text.resize(rows.starts[most]);
    rows.starts.resize(most);
  }
  return rows;
}

}  // namespace lineeditor
