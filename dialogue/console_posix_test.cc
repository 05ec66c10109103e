// The bytes that carry out each drawing operation on a terminal.
#include "dialogue/console_posix.h"

#include <gtest/gtest.h>

namespace dialogue::console {
namespace {

using lineeditor::DrawKind;
using lineeditor::DrawOp;

TEST(TerminalBytes, EachOperation) {
  // The two bytes of the accented letter must pass through untouched. Columns count from 0, so 5
  // is sent as 6, while 0 becomes a bare CR.
  const std::pair<DrawOp, std::string_view> cases[] = {
      {{DrawKind::Text, 0, "ab\xc3\xa9"}, "ab\xc3\xa9"},
      {{DrawKind::NewLine}, "\r\n"},
      {{DrawKind::EraseRow}, "\x1b[K"},
      {{DrawKind::UpToFirstColumn, 1}, "\x1b[1F"},
      {{DrawKind::UpToFirstColumn, 12}, "\x1b[12F"},
      {{DrawKind::ToColumn, 0}, "\r"},
      {{DrawKind::ToColumn, 5}, "\x1b[6G"},
  };
  for (const auto& [op, bytes] : cases) EXPECT_EQ(terminal_bytes({op}), bytes);
  // The order matters: the row is erased from its first column before the text goes onto it.
  EXPECT_EQ(terminal_bytes({{DrawKind::ToColumn, 0}, {DrawKind::EraseRow}, {DrawKind::Text, 0, "P> x"}}),
            "\r\x1b[KP> x");
}

}  // namespace
}  // namespace dialogue::console
