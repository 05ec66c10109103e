// An answer edited in place at a POSIX terminal, in raw mode.
#pragma once

#include <termios.h>

#include <string_view>

#include "dialogue/console.h"
#include "dialogue/line_input.h"

namespace dialogue::console {

// Shows the prompt and edits the answer from the keys read from `input`,
// the terminal on standard input, whose mode was `saved`: put back before
// the answer is returned, and before the program stops or ends by a signal.
Answer edit_answer(std::string_view prompt, InputBuffer& input, const termios& saved);

}  // namespace dialogue::console
