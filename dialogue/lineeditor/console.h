// The console: where prompts and lines go and where answers come from.
// console_posix.cc and console_windows.cc hold everything that knows about
// terminals and consoles.
#pragma once

#include <string>
#include <string_view>

namespace lineeditor::console {

// Writes the bytes out at once, unbuffered; a write with nowhere to go is
// dropped and the run goes on.
void write_out(std::string_view bytes);

struct Answer {
  std::string text;
  bool overflowed = false;  // bytes were dropped past kMaxAnswerBytes
  bool hung_up = false;     // the terminal went away before Enter
};

// Shows the prompt and reads one answer, the prompt and the answer followed
// by exactly one CR LF on standard output.
//
// When standard input and output are both terminals the answer is edited in
// place; otherwise it is the next line of standard input, up to LF or the
// end of input, echoed after the prompt.
Answer read_answer(std::string_view prompt);

// Puts back whatever the console code still has changed (the console's
// code pages on Windows), for the end of the run.
void restore();

}  // namespace lineeditor::console
