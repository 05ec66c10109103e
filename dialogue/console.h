// The console: where prompts and lines go and where answers come from.
// console_posix.cc holds everything that knows about terminals.
#pragma once

#include <string>
#include <string_view>

namespace dialogue::console {

// Writes the bytes out at once, unbuffered.
void write_out(std::string_view bytes);

// Shows the prompt and reads one answer, the prompt and the answer followed
// by exactly one CR LF on standard output.
//
// When standard input and output are both terminals the answer is edited in
// place; otherwise it is the next line of standard input, up to LF or the
// end of input, echoed after the prompt.
std::string read_answer(std::string_view prompt);

}  // namespace dialogue::console
