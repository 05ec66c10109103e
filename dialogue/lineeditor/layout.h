// How the prompt and the answer lie on a terminal's rows: the text that
// the terminal's autowrap breaks at a width, and where each byte of it is
// shown. Nothing here knows what the terminal shows now; it only lays out
// the text wanted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lineeditor {

// A terminal's size.
struct ScreenSize {
  std::size_t width = 80;
  std::size_t height = 0;  // 0 when not known: as many rows as needed
};

// A row and a column, counted from 0.
struct Position {
  std::size_t row;
  std::size_t column;

  friend bool operator==(const Position&, const Position&) = default;
};

// The columns a character takes in a row `width` wide: a wide character on
// a terminal one column wide has a row of its own.
std::size_t columns_in(std::string_view text, std::size_t at, std::size_t width);

// Where each row starts when `text` is wrapped at `width`: a row breaks
// where the next character would pass the last column, as terminals wrap.
std::vector<std::size_t> wrap_starts(std::string_view text, std::size_t width);

// The columns of text[from, to).
std::size_t columns_of(std::string_view text, std::size_t from, std::size_t to, std::size_t width);

// The row of a text wrapped at `starts` that holds byte `at`.
std::size_t row_of(const std::vector<std::size_t>& starts, std::size_t at);

// The start of the character of `text` that holds byte `at`, or of the one
// whose marks these are, within its row.
std::size_t character_at(std::string_view text, const std::vector<std::size_t>& starts, std::size_t at,
                         std::size_t width);

// Where byte `at` of a text wrapped at `starts` is shown; the column is the
// width when `at` follows a full row.
Position position_of(std::string_view text, const std::vector<std::size_t>& starts, std::size_t at,
                     std::size_t width);

// Where the cursor goes from `from` as `text` is written there at `width`:
// the column is the width while a wrap is pending.
Position advance(Position from, std::string_view text, std::size_t width);

// A part of the text laid out at a width: its bytes from byte `from` of
// the prompt and the answer on, and where each row begins in them.
struct Rows {
  std::string text;
  std::vector<std::size_t> starts;
  std::size_t width = 1;
  std::size_t from = 0;

  // Where byte `at` of the prompt and the answer is shown in these rows,
  // on the next row's start after a full row.
  Position place(std::size_t at) const;
};

// The rows of text[from, ...) at `width`, no more than `most`.
Rows rows_from(std::string_view text, std::size_t from, std::size_t width,
               std::size_t most = static_cast<std::size_t>(-1));

}  // namespace lineeditor
