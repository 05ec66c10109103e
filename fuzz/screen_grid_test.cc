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
  ScreenGrid left(2, 3);
  EXPECT_STREQ(apply_all(left, {{DrawKind::Text, 0, "ab"}, {DrawKind::Left, 1}}), "a move left while a wrap is pending");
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

// A resize of a grid drawn on, and what it then shows, as tmux (Rewrap)
// and xterm (Cut) show it; screen_grid_terminal_test.py holds the same
// against the terminals themselves.
TEST(ScreenGrid, ResizesAsTheTerminalsDo) {
  struct Step {
    Drawing drawing;
    std::size_t width, height;  // the size it then takes
  };
  struct Case {
    const char* name;
    Reflow reflow;
    std::size_t width, height;
    std::vector<Step> steps;
    std::vector<std::string> rows;  // from the scrollback's first
    std::size_t top;
    CursorPlace reply;
  };
  const std::string ten = "0123456789";
  const Case cases[] = {
      {"a line reflowed, the blank rows at the bottom kept", Reflow::Rewrap, 10, 4,
       {{{{DrawKind::Text, 0, "ab"}, {DrawKind::NewLine}, {DrawKind::Text, 0, ten + "cd"}}, 5, 4}},
       {"ab", "01234", "56789", "cd"}, 1, {2, 2}},
      {"wider again: the line on one row, the scrollback's row back", Reflow::Rewrap, 10, 4,
       {{{{DrawKind::Text, 0, "ab"}, {DrawKind::NewLine}, {DrawKind::Text, 0, ten + "cd"}}, 5, 4}, {{}, 12, 4}},
       {"ab", ten + "cd"}, 0, {1, 12}},
      {"the cursor goes with its character", Reflow::Rewrap, 10, 4,
       {{{{DrawKind::Text, 0, ten + "cd"}, {DrawKind::Up, 1}, {DrawKind::ToColumn, 7}}, 4, 4}},
       {"0123", "4567", "89cd"}, 1, {0, 3}},
      {"a pending wrap: tmux says the column after the last", Reflow::Rewrap, 10, 4,
       {{{{DrawKind::Text, 0, ten}}, 5, 4}}, {"01234", "56789"}, 1, {0, 5}},
      {"erased from the middle: still joined, the blanks kept", Reflow::Rewrap, 10, 4,
       {{{{DrawKind::Text, 0, ten + "ab"}, {DrawKind::Up, 1}, {DrawKind::ToColumn, 3}, {DrawKind::EraseRow},
          {DrawKind::Down, 1}},
         5, 4}},
       {"012", "", "ab"}, 1, {1, 2}},
      {"erased from the first column: joined no more", Reflow::Rewrap, 10, 4,
       {{{{DrawKind::Text, 0, ten + "ab"}, {DrawKind::Up, 1}, {DrawKind::ToColumn, 0}, {DrawKind::EraseRow},
          {DrawKind::Text, 0, "xyz"}},
         5, 4}},
       {"xyz", "ab"}, 0, {0, 3}},
      {"cut: the rows' ends hidden, in fours of columns, and shown again", Reflow::Cut, 10, 4,
       {{{{DrawKind::Text, 0, ten}, {DrawKind::NewLine}, {DrawKind::Text, 0, ten}}, 5, 4},
        {{{DrawKind::ToRow, 0}, {DrawKind::ToColumn, 2}, {DrawKind::EraseRow}}, 10, 4}},
       {"01   567", "01234567"}, 0, {0, 2}},
      {"cut: a pending wrap stays pending, the cursor on the last column it had", Reflow::Cut, 10, 4,
       {{{{DrawKind::Text, 0, ten}}, 12, 4}, {{{DrawKind::Text, 0, "x"}}, 6, 4}}, {"012345", "x"}, 0, {1, 1}},
      {"cut: a row scrolled onto the bottom has the hidden cells of the one that left", Reflow::Cut, 10, 2,
       {{{{DrawKind::Text, 0, ten}, {DrawKind::NewLine}, {DrawKind::Text, 0, ten}}, 5, 2},
        {{{DrawKind::NewLine}, {DrawKind::Text, 0, "x"}}, 10, 2}},
       {"01234567", "01234567", "x    567"}, 1, {1, 1}},
      {"shorter: rows below the cursor's dropped, then the top's scrolled", Reflow::Cut, 10, 4,
       {{{{DrawKind::Text, 0, "a"}, {DrawKind::NewLine}, {DrawKind::Text, 0, "b"}, {DrawKind::NewLine},
          {DrawKind::Text, 0, "c"}, {DrawKind::NewLine}, {DrawKind::Text, 0, "d"}, {DrawKind::Up, 1}},
         10, 2},
        {{}, 10, 1}},
       {"a", "b", "c"}, 2, {0, 1}},
      {"taller: the scrollback's rows back on the screen", Reflow::Cut, 10, 2,
       {{{{DrawKind::Text, 0, "a"}, {DrawKind::NewLine}, {DrawKind::Text, 0, "b"}, {DrawKind::NewLine},
          {DrawKind::Text, 0, "c"}},
         10, 5}},
       {"a", "b", "c"}, 0, {2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenGrid grid(c.width, c.height);
    for (const Step& step : c.steps) {
      apply_all(grid, step.drawing);
      grid.resize(step.width, step.height, c.reflow);
    }
    std::vector<std::string> rows;
    for (std::size_t row = 0; row < grid.rows(); ++row) rows.push_back(grid.row_text(row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(grid.top(), c.top);
    const CursorPlace reply = grid.reply(c.reflow);
    EXPECT_EQ(reply.row, c.reply.row);
    EXPECT_EQ(reply.column, c.reply.column);
  }
}

TEST(ScreenGrid, RowsAboveTheGuardAreNotWrittenAndKeepTheirPlaceThroughAReflow) {
  ScreenGrid grid(10, 4, {"line-1", "line-2"});
  grid.guard(grid.cursor_row());
  EXPECT_EQ(apply_all(grid, {{DrawKind::Text, 0, "0123456789ab"}, {DrawKind::EraseRow}}), nullptr);
  grid.mark(3);
  grid.resize(4, 6, Reflow::Rewrap);
  // line-1 and line-2 take two rows each now, the last on the screen's top;
  // "ab" from the row marked is on the third row of its line.
  EXPECT_EQ(grid.guarded(), 4u);
  EXPECT_EQ(grid.marked(), 6u);
  EXPECT_EQ(grid.row_text(3), "-2");
  EXPECT_EQ(grid.row_text(4), "0123");
  EXPECT_EQ(grid.top(), 3u);
  EXPECT_STREQ(apply_all(grid, {{DrawKind::ToRow, 0}, {DrawKind::Text, 0, "x"}}),
               "a row above the guarded ones was written");
  EXPECT_STREQ(apply_all(grid, {{DrawKind::ToRow, 0}, {DrawKind::EraseRow}}), "a row above the guarded ones was erased");
}

}  // namespace
}  // namespace lineeditor
