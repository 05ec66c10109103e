// The bytes that carry out each drawing operation on a terminal.
#include "dialogue/console/terminal_posix.h"

#include <gtest/gtest.h>

namespace dialogue::console {
namespace {

using lineeditor::DrawKind;
using lineeditor::DrawOp;

TEST(TerminalBytes, EachOperation) {
  const std::pair<DrawOp, std::string_view> cases[] = {
      {{DrawKind::Text, 0, "ab\xc3\xa9"}, "ab\xc3\xa9"},
      {{DrawKind::NewLine}, "\r\n"},
      {{DrawKind::EraseRow}, "\x1b[K"},
      {{DrawKind::EraseBelow}, "\x1b[J"},
      {{DrawKind::ToRow, 0}, "\x1b[1H"},
      {{DrawKind::ToRow, 9}, "\x1b[10H"},
      {{DrawKind::Up, 1}, "\x1b[1A"},
      {{DrawKind::Up, 12}, "\x1b[12A"},
      {{DrawKind::Down, 3}, "\x1b[3B"},
      {{DrawKind::ToColumn, 0}, "\r"},
      {{DrawKind::ToColumn, 5}, "\x1b[6G"},
  };
  for (const auto& [op, bytes] : cases) EXPECT_EQ(terminal_bytes({op}), bytes);
  EXPECT_EQ(terminal_bytes({{DrawKind::ToColumn, 0}, {DrawKind::Text, 0, "P> x"}, {DrawKind::EraseBelow}}),
            "\rP> x\x1b[J");
}

TEST(CursorReport, FoundAmongKeys) {
  struct Case {
    std::string_view keys;
    std::optional<CursorReport> report;
  };
  const Case cases[] = {
      {"\x1b[5;10R", CursorReport{0, 7, 4, 9}},
      {"ab\x1b[12;1Rcd", CursorReport{2, 7, 11, 0}},
      {"\x1b[A\x1b[1;1R", CursorReport{3, 6, 0, 0}},  // after a key's sequence
      {"\x1b[1;2", std::nullopt},                // not all there yet
      {"\x1b[5R", std::nullopt},
      {"\x1b[;5R", std::nullopt},
      {"\x1b[1;2~", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = find_cursor_report(c.keys);
    ASSERT_EQ(found.has_value(), c.report.has_value()) << c.keys;
    if (!found) continue;
    EXPECT_EQ(found->at, c.report->at) << c.keys;
    EXPECT_EQ(found->length, c.report->length) << c.keys;
    EXPECT_EQ(found->row, c.report->row) << c.keys;
    EXPECT_EQ(found->column, c.report->column) << c.keys;
  }
}

}  // namespace
}  // namespace dialogue::console
