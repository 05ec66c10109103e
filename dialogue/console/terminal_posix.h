// The POSIX terminal itself: its mode, its size, whether it has gone away,
// waiting for its bytes, and the bytes that carry out a drawing or report
// where its cursor is.
#pragma once

#include <signal.h>
#include <termios.h>
#include <time.h>

#include <string>
#include <string_view>

#include "dialogue/lineeditor/drawing.h"
#include "dialogue/lineeditor/screen.h"

namespace dialogue::console {

// Puts the terminal on standard input into raw mode, from its mode `saved`,
// or back into that mode. ISIG stays on: Ctrl-C still ends the program and
// Ctrl-Z still stops it. The mode goes back even when the shell has taken
// the terminal back already, as after Ctrl-Z under a script: no SIGTTOU
// stops the program on its way to stopping.
bool enter_raw_mode(const termios& saved);
void leave_raw_mode(const termios& saved);

// Where the editor draws: standard output when it is the terminal,
// else the terminal on standard input (as for `fontpack > log`).
void draw_on_input_terminal(bool on_input);

// Writes the bytes to the terminal the editor draws on.
void write_terminal(std::string_view bytes);

// The size of the terminal the editor draws on, 80 columns when it gives
// none.
lineeditor::ScreenSize screen_size();

// Whether the terminal on standard input has gone away: it reports a
// hang-up.
bool terminal_hung_up();

// Waits until standard input is readable, at most `timeout` (none: as long
// as it takes), with the signals of `mask` let through, atomically, so that
// none that comes just before the wait is missed; without a mask they stay
// as they are. pselect's result.
int wait_readable(const timespec* timeout, const sigset_t* mask);

// The bytes that carry out a drawing on a terminal: ESC [ K, ESC [ J,
// ESC [ n H, ESC [ n A, ESC [ n B, ESC [ n C and CR, which every terminal
// takes alike.
std::string terminal_bytes(const lineeditor::Drawing& drawing);

// The question where the cursor is, a device status report asking for a
// cursor position report, followed by one asking for the terminal's
// status: the status report comes right after the position report, which
// tells the reply from a key that sends the same bytes (Ctrl+F3 in xterm).
inline constexpr std::string_view kAskCursor = "\x1b[6n\x1b[5n";

}  // namespace dialogue::console
