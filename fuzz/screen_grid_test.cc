// The plain screen grid the line editor's fuzzer carries drawings out on.
#include "fuzz/screen_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lineeditor {
namespace {

const char* apply_all(ScreenGrid& grid, const Drawing& drawing) {
  const char* fault = nullptr;
  for (const DrawOp& op : drawing) {
    const char* this_fault = grid.apply(op);
    if (!fault) fault = this_fault;
  }
  return fault;
}

TEST(ScreenGrid, WrapsAfterTheLastColumnAndScrollsIntoTheScrollback) {
  // Two rows, three rows of text above the cursor: "one" in the scrollback.
  // Each cut at the width.
  ScreenGrid grid(4, 2, {"one", "two", "three"});
  EXPECT_EQ(grid.top(), 2u);
  EXPECT_EQ(grid.cursor_row(), 3u);
  EXPECT_EQ(apply_all(grid, {{DrawKind::Text, 0, "abcd"}}), nullptr);
  // The cursor stays on the "d" until the next character comes.
  EXPECT_EQ(grid.cursor_column(), 3u);
  EXPECT_TRUE(grid.wrap_pending());
  EXPECT_EQ(grid.top(), 2u);
  grid.write("e");
  EXPECT_EQ(grid.top(), 3u);
  EXPECT_EQ(grid.row_text(2), "thre");
  EXPECT_EQ(grid.row_text(3), "abcd");
  EXPECT_EQ(grid.row_text(4), "e");
  EXPECT_EQ(grid.cursor_column(), 1u);
  EXPECT_FALSE(grid.wrap_pending());
  // A move clears the pending wrap; moves stop at the screen's edges, and
  // say so.
  EXPECT_EQ(apply_all(grid, {{DrawKind::Up, 1}, {DrawKind::Down, 1}, {DrawKind::ToColumn, 9}}), nullptr);
  EXPECT_EQ(grid.cursor_column(), 3u);
  EXPECT_STREQ(apply_all(grid, {{DrawKind::Up, 2}}), "a move up past the screen's top");
  EXPECT_EQ(grid.cursor_row(), 3u);
  EXPECT_STREQ(apply_all(grid, {{DrawKind::Down, 2}}), "a move down past the screen's bottom");
  EXPECT_EQ(grid.cursor_row(), 4u);
  EXPECT_STREQ(apply_all(grid, {{DrawKind::ToRow, 2}}), "a move to a row below the screen");
  // A new line at the bottom scrolls; erasing below blanks the rest.
  EXPECT_EQ(apply_all(grid, {{DrawKind::ToRow, 0}, {DrawKind::ToColumn, 2}, {DrawKind::EraseBelow}, {DrawKind::NewLine},
                             {DrawKind::NewLine}}),
            nullptr);
  EXPECT_EQ(grid.top(), 4u);
  EXPECT_EQ(grid.row_text(3), "ab");
  EXPECT_TRUE(grid.blank_row(4));
  EXPECT_TRUE(grid.blank_row(5));
}

TEST(ScreenGrid, CharactersOrAnEraseWhileAWrapIsPendingAreFaults) {
  ScreenGrid text(2, 3);
  EXPECT_STREQ(apply_all(text, {{DrawKind::Text, 0, "ab"}, {DrawKind::Text, 0, "c"}}), "text while a wrap is pending");
  EXPECT_EQ(text.row_text(1), "c");
  ScreenGrid erase(2, 3);
  EXPECT_STREQ(apply_all(erase, {{DrawKind::Text, 0, "ab"}, {DrawKind::EraseRow}}), "an erase while a wrap is pending");
  EXPECT_EQ(erase.row_text(0), "a");
}

TEST(ScreenGrid, WideAndZeroWidthCharacters) {
  const std::string wide = "\xe6\xbc\xa2";
  const std::string accent = "\xcc\x81";
  // A wide character that does not fit wraps, leaving the last column as
  // it was.
  ScreenGrid grid(3, 4);
  grid.write("xyz");
  EXPECT_EQ(apply_all(grid, {{DrawKind::ToColumn, 0}, {DrawKind::Text, 0, "ab" + wide + accent + "c"}}), nullptr);
  EXPECT_EQ(grid.row_text(0), "abz");
  EXPECT_EQ(grid.row_text(1), wide + accent + "c");
  EXPECT_TRUE(grid.cell(1, 1).wide_tail);
  // Writing over either half of a wide character takes all of it.
  grid.apply({DrawKind::ToColumn, 1});
  grid.write("d");
  EXPECT_EQ(grid.row_text(1), " dc");
  // A space is a blank; an accent after a full row joins its last cell.
  ScreenGrid spaces(2, 2);
  spaces.write("a " + accent + "b");
  EXPECT_TRUE(spaces.cell(0, 1).text == accent);
  EXPECT_EQ(spaces.row_text(1), "b");
  // One column: a wide character takes it alone.
  ScreenGrid narrow(1, 3);
  narrow.write(wide + "a");
  EXPECT_EQ(narrow.row_text(0), wide);
  EXPECT_EQ(narrow.row_text(1), "a");
}

}  // namespace
}  // namespace lineeditor
