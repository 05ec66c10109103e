// A drawing of the answer as the operations it asks of the terminal. Each
// platform's console carries them out its own way: as terminal sequences
// on POSIX systems, as console calls on Windows.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace lineeditor {

enum class DrawKind {
  Text,             // characters written at the cursor, wrapped onto the next row at the
                    // margin by the terminal; after a full row the cursor stays on its
                    // last character until the next is written
  NewLine,          // to the first column of the next row, scrolling at the bottom
  EraseRow,         // blanks the row from the cursor to its end
  EraseBelow,       // blanks from the cursor to the end of the screen
  ToRow,            // to the first column of screen row `count`, counted from the top
  Up,               // `count` rows up, in the same column
  Down,             // `count` rows down, in the same column, never scrolling
  ToColumn,         // to column `count` of the row, counted from 0
  Left,             // `count` columns left, in the same row
};

struct DrawOp {
  DrawOp(DrawKind kind_of, std::size_t count_of = 0, std::string text_of = {})  // NOLINT(google-explicit-constructor)
      : kind(kind_of), count(count_of), text(std::move(text_of)) {}

  DrawKind kind;
  std::size_t count;
  std::string text;  // for Text

  friend bool operator==(const DrawOp&, const DrawOp&) = default;
};

using Drawing = std::vector<DrawOp>;

}  // namespace lineeditor
