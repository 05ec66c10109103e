// The console: where prompts and lines go and where answers come from.
// Everything that knows about terminals and consoles, signals, Ctrl-C and
// code pages is behind it, in this folder: the POSIX terminal
// (console_posix.cc and the *_posix.cc files it uses), the Windows console
// (console_windows.cc), the edit loop both share (edit_loop.cc) and piped
// input (line_input.cc).
#pragma once

#include <string>
#include <string_view>

namespace dialogue::console {

// Readies the process for a run, before anything is read or written. On
// POSIX systems a write to a closed standard output, or past a file-size
// limit, then fails with an error instead of ending the program by a
// signal; on Windows a drive without its disk fails an open instead of
// asking in a window.
void prepare();

// Writes the bytes out at once, unbuffered, waiting for a standard output
// set not to block; a write with nowhere to go is dropped and the run goes
// on, to end with status 1.
void write_out(std::string_view bytes);

// Whether a write to standard output failed.
bool output_failed();

struct Answer {
  std::string text;
  // A piped line went past the bound, or held a control byte: it names no
  // file.
  bool names_nothing = false;
  bool failed = false;    // a hang-up or a read error came before the answer ended
};

// Shows the prompt and reads one answer, the prompt and the answer followed
// by exactly one CR LF.
//
// When standard input is a terminal the answer is edited in place, on that
// terminal; a standard output elsewhere gets the prompt and the answer. On
// Windows with standard output elsewhere, the answer is a line of the
// console's own line input, the prompt shown there too. Any other standard
// input gives the next line of its bytes, echoed after the prompt.
Answer read_answer(std::string_view prompt);

// After the last answer: a terminal the answers were edited at goes back
// to its mode, and the signals to what they were, before the run's work.
void end_answers();

// From hold_interruptions to release_interruptions, what would end or stop
// the program waits: on POSIX systems SIGINT, SIGTERM, SIGHUP, SIGQUIT and
// SIGTSTP, on Windows Ctrl-C, Ctrl-Break and closing the console. Once
// released, what came meanwhile acts as it would have.
void hold_interruptions();
void release_interruptions();

// Puts back whatever the console code still has changed (the console's
// modes and code pages on Windows), for the end of the run.
void restore();

// At the end of the run, after its last line: a console window made for the
// program alone (started from Explorer or a shortcut on Windows) would
// close at once, so it says so and waits for a key; Ctrl-C or closing the
// window meanwhile ends it with the run's `status`. Elsewhere nothing.
void keep_window_open(int status);

}  // namespace dialogue::console
