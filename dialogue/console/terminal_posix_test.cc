// The bytes that carry out each drawing operation on a terminal.
#include "dialogue/console/terminal_posix.h"

#include <gtest/gtest.h>

namespace dialogue::console {
namespace {

using lineeditor::DrawKind;
using lineeditor::DrawOp;

TEST(TerminalBytes, EachOperation) {
  // The zero counts are the edge cases: ToRow 0 must come out as row 1, and ToColumn 0 as a bare
  // CR with no move after it.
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
      {{DrawKind::ToColumn, 5}, "\r\x1b[5C"},
  };
  for (const auto& [op, bytes] : cases) EXPECT_EQ(terminal_bytes({op}), bytes);
  // Operations in one drawing are joined in order with nothing between them: CR, the text, then
  // the erase from where the text ends.
  EXPECT_EQ(terminal_bytes({{DrawKind::ToColumn, 0}, {DrawKind::Text, 0, "P> x"}, {DrawKind::EraseBelow}}),
            "\rP> x\x1b[J");
}

}  // namespace
}  // namespace dialogue::console
