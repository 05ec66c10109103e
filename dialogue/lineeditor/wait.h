// Waits for standard input to be readable with the given signals let
// through: ppoll where the system has it (wait_ppoll.cc), else pselect
// (wait_pselect.cc).
#pragma once

#include <signal.h>
#include <time.h>

namespace lineeditor::console {

enum class Ready { Input, Timeout, Signal, Error };

// `timeout` null waits without end; `mask` is the signal mask while waiting.
Ready wait_for_input(int fd, const timespec* timeout, const sigset_t* mask);

}  // namespace lineeditor::console
