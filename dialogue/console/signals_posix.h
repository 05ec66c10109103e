// The signals that must leave the terminal as it was found while answers
// are edited: caught, held back but while waiting for a key (and so from
// one answer to the next), and then acted on between keys, never in the
// middle of a redraw.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>

namespace dialogue::console {

// What the handlers noted and the editor has not yet acted on.
struct PendingSignals {
  volatile sig_atomic_t end = 0;  // the signal that ends the program
  volatile sig_atomic_t stop = 0;
  volatile sig_atomic_t resume = 0;  // continued after a stop
  volatile sig_atomic_t resize = 0;
};
extern PendingSignals pending_signals;

class SignalGuard {
 public:
  SignalGuard();
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  // The signals let through while waiting for a key.
  const sigset_t* wait_mask() const { return &unblocked_; }

  // Lets the handlers take any signal that came while it was blocked.
  void take_pending() const;

  // Ends the program by the signal, as if it had not been caught.
  [[noreturn]] void end_by(int signal_number);

  // Stops the program as Ctrl-Z does; returns once it is continued, with
  // the SIGCONT that continued it taken.
  void stop();

  // How a wait for a resize to settle ended: no resize for a while, another
  // signal to act on first, or keys typed on standard input.
  enum class Settling { Settled, Signal, Keys };

  // Waits until no resize has come for a while, with the signals let
  // through: a terminal multiplexer wraps its rows again at once but may
  // tell its program of a size that follows another closely only up to a
  // quarter of a second later, and what is drawn meanwhile at the size told
  // lands on rows of another width. With `keys`, keys typed meanwhile end
  // the wait too; the resize is still to be followed.
  Settling settle_resize(bool keys) const;

  // Whether the terminal was resized again, taking that resize's signal.
  static bool resized_again();

 private:
  // Every signal whose default ends the program, and those that stop,
  // continue and resize it.
  static constexpr std::array kHandled = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,    SIGUSR1, SIGUSR2,
                                          SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
                                          SIGPWR,
#endif
                                          SIGTSTP, SIGCONT, SIGWINCH};
  std::array<struct sigaction, kHandled.size()> previous_{};
  sigset_t unblocked_{};
};

}  // namespace dialogue::console
