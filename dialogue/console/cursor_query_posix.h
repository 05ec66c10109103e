// Asking the terminal where its cursor is: the question, the wait for its
// reply among the keys, and a question still unanswered, whose late reply
// must not be left for whatever reads the terminal next.
#pragma once

#include <optional>

#include "dialogue/console/line_input.h"
#include "dialogue/lineeditor/screen.h"

namespace dialogue::console {

class CursorQuery {
 public:
  explicit CursorQuery(InputBuffer& input) : input_(input) {}

  // Asks where the cursor is and waits for the reply, at most a second, as
  // over a slow link; keys typed meanwhile are kept for the editor, in
  // their order. Nothing without a reply in time, or after a hang-up.
  std::optional<lineeditor::CursorPlace> ask();

  // The reply to a question came in late, among the keys.
  void answered() { unanswered_ = false; }

  // Waits for the reply to a question still unanswered, within the same
  // bound, and takes it; keys typed meanwhile are kept.
  void await_unanswered();

 private:
  std::optional<lineeditor::CursorPlace> wait_for_reply();

  InputBuffer& input_;
  bool unanswered_ = false;
};

}  // namespace dialogue::console
