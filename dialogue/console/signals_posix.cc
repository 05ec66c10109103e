#include "dialogue/console/signals_posix.h"

#include <unistd.h>

#include <cstdlib>

namespace dialogue::console {
namespace {

// What the handlers noted and the editor has not yet acted on.
volatile sig_atomic_t caught_end = 0;  // the signal that ends the program
volatile sig_atomic_t caught_stop = 0;
volatile sig_atomic_t caught_continue = 0;
volatile sig_atomic_t caught_resize = 0;

void on_signal(int signal_number) {
  if (signal_number == SIGTSTP) caught_stop = 1;
  else if (signal_number == SIGCONT) caught_continue = 1;
  else if (signal_number == SIGWINCH) caught_resize = 1;
  else caught_end = signal_number;
}

// The terminal's mode as found, for a fault's handler.
termios fault_mode{};
volatile sig_atomic_t fault_mode_set = 0;

// Puts the terminal back and ends the program by the same signal: at once
// for a signal sent or raised, when the faulting instruction runs again
// for a fault.
void on_fault(int signal_number) {
  if (fault_mode_set != 0) ::tcsetattr(STDIN_FILENO, TCSANOW, &fault_mode);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  ::raise(signal_number);
}

void handle(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Unblocks the signal for a moment, so that it is acted on if pending.
void let_through(int signal_number) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  sigprocmask(SIG_BLOCK, &only, nullptr);
}

void take_default_action(int signal_number) {
  handle(signal_number, SIG_DFL);
  ::raise(signal_number);
  let_through(signal_number);  // acted on here
}

bool is_pending(int signal_number) {
  sigset_t waiting;
  sigemptyset(&waiting);
  return ::sigpending(&waiting) == 0 && sigismember(&waiting, signal_number) == 1;
}

}  // namespace

// The signals are blocked before their handlers go in: one that comes in
// between stays pending, to be taken at the first wait for a key.
SignalGuard::SignalGuard(const termios& mode) {
  sigset_t block;
  sigemptyset(&block);
  for (const int signal_number : kCaught) sigaddset(&block, signal_number);
  sigprocmask(SIG_BLOCK, &block, &unblocked_);
  for (std::size_t i = 0; i < kCaught.size(); ++i) {
    sigaction(kCaught[i], nullptr, &previous_[i]);
    // A signal the program was started to ignore stays ignored.
    if (previous_[i].sa_handler != SIG_IGN) handle(kCaught[i], on_signal);
  }
  fault_mode = mode;
  fault_mode_set = 1;
  for (std::size_t i = 0; i < kFaults.size(); ++i) {
    struct sigaction action {};
    action.sa_handler = on_fault;
    // Nothing else is handled meanwhile, and no SIGTTOU stops the program
    // while it puts the mode back from the background.
    sigfillset(&action.sa_mask);
    sigaction(kFaults[i], nullptr, &previous_faults_[i]);
    if (previous_faults_[i].sa_handler != SIG_IGN) sigaction(kFaults[i], &action, nullptr);
  }
}

SignalGuard::~SignalGuard() {
  for (std::size_t i = 0; i < kFaults.size(); ++i) sigaction(kFaults[i], &previous_faults_[i], nullptr);
  fault_mode_set = 0;
  for (std::size_t i = 0; i < kCaught.size(); ++i) sigaction(kCaught[i], &previous_[i], nullptr);
  sigprocmask(SIG_SETMASK, &unblocked_, nullptr);
}

void SignalGuard::take_pending() const {
  sigset_t blocked;
  sigprocmask(SIG_SETMASK, &unblocked_, &blocked);
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
}

SignalGuard::Caught SignalGuard::take_caught(int& signal_number) {
  if (caught_end != 0) {
    signal_number = caught_end;
    return Caught::End;
  }
  if (caught_stop != 0) {
    caught_stop = 0;
    return Caught::Stop;
  }
  if (caught_continue != 0) {
    caught_continue = 0;
    return Caught::Continue;
  }
  if (caught_resize != 0) {
    caught_resize = 0;
    return Caught::Resize;
  }
  return Caught::None;
}

bool SignalGuard::hang_up_ends() const {
  for (std::size_t i = 0; i < kCaught.size(); ++i) {
    if (kCaught[i] == SIGHUP) return previous_[i].sa_handler == SIG_DFL;
  }
  return false;
}

void SignalGuard::end_by(int signal_number) {
  take_default_action(signal_number);
  std::_Exit(128 + signal_number);  // not reached: the signal ends the program
}

void SignalGuard::stop() {
  // A job stopped with its script is stopped by the shell before the
  // program gets to stop itself, and the shell's fg may have continued it
  // already: then there is nothing to stop for.
  if (!is_pending(SIGCONT)) {
    take_default_action(SIGTSTP);
    handle(SIGTSTP, on_signal);
  }
  let_through(SIGCONT);
  // A signal that ends the program and came while it was stopped, as the
  // SIGTERM that a shell's `kill %1` sends before its SIGCONT, acts now,
  // with the terminal as found, before raw mode is entered again (from the
  // background, there, the program would stop again).
  take_pending();
  if (caught_end != 0) end_by(caught_end);
  // Continued, the editor draws the answer again at the size the terminal
  // has now, whatever came meanwhile.
  caught_continue = 0;
  caught_resize = 0;
}

}  // namespace dialogue::console
