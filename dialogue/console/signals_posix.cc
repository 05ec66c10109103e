#include "dialogue/console/signals_posix.h"

#include <sys/select.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace dialogue::console {
namespace {

// How long a resize is left to settle, and how many resizes in a row at most.
constexpr timespec kSettleWait{0, 300'000'000};
constexpr int kSettleWaits = 40;

void on_signal(int signal_number) {
  if (signal_number == SIGTSTP) pending_signals.stop = 1;
  else if (signal_number == SIGCONT) pending_signals.resume = 1;
  else if (signal_number == SIGWINCH) pending_signals.resize = 1;
  else pending_signals.end = signal_number;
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

}  // namespace

PendingSignals pending_signals;

// The signals are blocked before their handlers go in: one that comes in
// between stays pending, to be taken at the first wait for a key.
SignalGuard::SignalGuard() {
  sigset_t block;
  sigemptyset(&block);
  for (const int signal_number : kHandled) sigaddset(&block, signal_number);
  sigprocmask(SIG_BLOCK, &block, &unblocked_);
  for (std::size_t i = 0; i < kHandled.size(); ++i) {
    sigaction(kHandled[i], nullptr, &previous_[i]);
    // A signal the program was started to ignore stays ignored.
    if (previous_[i].sa_handler != SIG_IGN) handle(kHandled[i], on_signal);
  }
}

SignalGuard::~SignalGuard() {
  for (std::size_t i = 0; i < kHandled.size(); ++i) sigaction(kHandled[i], &previous_[i], nullptr);
  sigprocmask(SIG_SETMASK, &unblocked_, nullptr);
}

void SignalGuard::take_pending() const {
  sigset_t blocked;
  sigprocmask(SIG_SETMASK, &unblocked_, &blocked);
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
}

void SignalGuard::end_by(int signal_number) {
  take_default_action(signal_number);
  std::_Exit(128 + signal_number);  // not reached: the signal ends the program
}

void SignalGuard::stop() {
  take_default_action(SIGTSTP);
  handle(SIGTSTP, on_signal);
  let_through(SIGCONT);
}

SignalGuard::Settling SignalGuard::settle_resize(bool keys) const {
  for (int waits = 0; waits < kSettleWaits; ++waits) {
    pending_signals.resize = 0;
    fd_set readable;
    FD_ZERO(&readable);
    if (keys) FD_SET(STDIN_FILENO, &readable);
    const int woken = ::pselect(keys ? STDIN_FILENO + 1 : 0, &readable, nullptr, nullptr, &kSettleWait, &unblocked_);
    if (woken == 0) return Settling::Settled;
    if (pending_signals.end != 0 || pending_signals.stop != 0 || pending_signals.resume != 0) {
      pending_signals.resize = 1;
      return Settling::Signal;
    }
    if (woken > 0) {
      pending_signals.resize = 1;
      return Settling::Keys;
    }
  }
  return Settling::Settled;
}

bool SignalGuard::resized_again() {
  sigset_t waiting;
  sigemptyset(&waiting);
  if (::sigpending(&waiting) != 0 || sigismember(&waiting, SIGWINCH) != 1) return false;
  let_through(SIGWINCH);  // the handler takes it here
  pending_signals.resize = 0;
  return true;
}

}  // namespace dialogue::console
