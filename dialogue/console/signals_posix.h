// The signals while answers are edited at a terminal in raw mode. Those
// that must leave the terminal as it was found are caught, held back but
// while waiting for a key (and so from one answer to the next), and acted
// on between keys, never in the middle of a drawing. Those that end the
// program by a fault, and abort, put the terminal back from their handler.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <cstddef>

namespace dialogue::console {

class SignalGuard {
 public:
  // `mode`: the terminal's mode as found, put back before a fault ends
  // the program.
  explicit SignalGuard(const termios& mode);
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  // The signals let through while waiting for a key.
  const sigset_t* wait_mask() const { return &unblocked_; }

  // Lets the handlers take any signal that came while it was blocked.
  void take_pending() const;

  // A signal caught and not yet acted on, in this order: one that ends the
  // program (of several, the one that came last), a stop, a continue and a
  // resize.
  enum class Caught { None, End, Stop, Continue, Resize };
  // Takes it; for End, the signal in `signal_number`.
  Caught take_caught(int& signal_number);

  // Whether a hang-up ends the program by SIGHUP: the program was not
  // started to ignore it.
  bool hang_up_ends() const;

  // Ends the program by the signal, as if it had not been caught.
  [[noreturn]] void end_by(int signal_number);

  // Stops the program as Ctrl-Z does; returns once it is continued, with
  // the SIGCONT that continued it taken. A signal that ends the program
  // and came meanwhile ends it here.
  void stop();

 private:
  // Every signal whose default ends the program, and those that stop,
  // continue and resize it.
  static constexpr std::array kCaught = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,    SIGUSR1, SIGUSR2,
                                         SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
                                         SIGPWR,
#endif
                                         SIGTSTP, SIGCONT, SIGWINCH};
  // The signals that end the program by a fault, or by abort, as an
  // uncaught exception does: never blocked.
  static constexpr std::array kFaults = {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP};
  std::array<struct sigaction, kCaught.size()> previous_{};
  std::array<struct sigaction, kFaults.size()> previous_faults_{};
  sigset_t unblocked_{};
};

}  // namespace dialogue::console
