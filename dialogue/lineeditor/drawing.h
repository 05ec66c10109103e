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
  Text,             // characters written at the cursor, which stay on its row
  NewLine,          // to the first column of the next row, scrolling at the bottom
  EraseRow,         // blanks the row from the cursor to its end
  EraseBelow,         // at a row's first column, blanks it and the rows below, `count`
                      // in all or as many as there are, which are then lines of their
                      // own, not parts of the lines before
  EraseBelowFromTop,  // the same on the screen's top row, keeping the scrollback as it is
  UpToFirstColumn,  // `count` rows up, to the first column
  ToColumn,         // to column `count` of the row, counted from 0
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
