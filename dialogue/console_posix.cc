// The console on POSIX systems: standard input and output, raw mode
// through termios, the keys read with a short wait to tell a lone Esc, the
// drawing as terminal sequences, and the signals that must leave the
// terminal as it was found.
#include "dialogue/console_posix.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "dialogue/console.h"
#include "dialogue/line_input.h"
#include "dialogue/lineeditor/edit_session.h"

namespace dialogue::console {
namespace {

using lineeditor::Drawing;
using lineeditor::DrawKind;
using lineeditor::EditSession;
using lineeditor::ScreenSize;

// Long enough for the rest of a key's sequence to arrive over a slow link
// or through a terminal multiplexer, short enough that a lone Esc acts at
// once.
constexpr long kSequenceWaitNanoseconds = lineeditor::kSequenceWaitMilliseconds * 1'000'000;
// As long for the terminal's reply to a question, renewed while keys come
// before it; and a resize that comes while it is asked has it asked again,
// a few times at most.
constexpr int kReplyReads = 64;
constexpr int kReplyWaits = 4;
// How long a resize is left to settle, and how many resizes in a row at most.
constexpr timespec kSettleWait{0, 300'000'000};
constexpr int kSettleWaits = 40;

// Whether the terminal on standard input has gone away: it reports a
// hang-up, or a read on it failed with EIO.
bool terminal_hung_up() {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Whether standard input is a terminal, as the answer being read found it:
// one that has gone away no longer says so.
bool input_is_terminal = false;

// Whether the answer is edited in raw mode, where the editor waits for
// keys itself.
bool editing = false;

// Reads standard input, retrying a read a signal cut short. A terminal that
// went away gives nothing more, which is no end of input but a failure. A
// standard input set not to block is waited for, as one that blocks would
// be, but by the editor, which waits with the signals let through.
long read_input(std::uint8_t* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, into, size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (editing) return 0;
      pollfd fd{STDIN_FILENO, POLLIN, 0};
      if (::poll(&fd, 1, -1) < 0 && errno != EINTR) return -1;
      continue;
    }
    if (got < 0) return -1;
    if (got == 0 && input_is_terminal && terminal_hung_up()) return -1;
    return static_cast<long>(got);
  }
}

InputBuffer input(read_input);

// --- Terminal mode and signals ---------------------------------------------

termios saved_mode;
volatile sig_atomic_t pending_end = 0;
volatile sig_atomic_t pending_stop = 0;
volatile sig_atomic_t pending_continue = 0;
volatile sig_atomic_t pending_resize = 0;

void on_signal(int signal_number) {
  if (signal_number == SIGTSTP) pending_stop = 1;
  else if (signal_number == SIGCONT) pending_continue = 1;
  else if (signal_number == SIGWINCH) pending_resize = 1;
  else pending_end = signal_number;
}

bool enter_raw_mode() {
  termios raw = saved_mode;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  // ISIG stays on: Ctrl-C still ends the program and Ctrl-Z still stops it.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  // Reads return at once, with what there is: keys seen by the wait may be
  // gone by the time of the read, flushed by Ctrl-C.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return ::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) == 0;
}

void leave_raw_mode() { ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_mode); }

ScreenSize screen_size() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return {size.ws_col, size.ws_row};
  return {};
}

// Catches the signals that must restore the terminal while an answer is
// edited. They stay blocked but while waiting for a key, so they are acted on
// between keys, never in the middle of a redraw.
class SignalGuard {
 public:
  SignalGuard() {
    sigset_t block;
    sigemptyset(&block);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kHandled.size(); ++i) {
      const int signal_number = kHandled[i];
      sigaction(signal_number, nullptr, &previous_[i]);
      // A signal the program was started to ignore stays ignored.
      if (previous_[i].sa_handler == SIG_IGN) continue;
      sigaction(signal_number, &action, nullptr);
      sigaddset(&block, signal_number);
    }
    sigprocmask(SIG_BLOCK, &block, &unblocked_);
  }
  ~SignalGuard() {
    for (std::size_t i = 0; i < kHandled.size(); ++i) sigaction(kHandled[i], &previous_[i], nullptr);
    sigprocmask(SIG_SETMASK, &unblocked_, nullptr);
  }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

  const sigset_t* wait_mask() const { return &unblocked_; }

  // Lets the handlers take any signal that came while it was blocked.
  void take_pending() const {
    sigset_t blocked;
    sigprocmask(SIG_SETMASK, &unblocked_, &blocked);
    sigprocmask(SIG_SETMASK, &blocked, nullptr);
  }

  // Ends the program by the signal, as if it had not been caught.
  [[noreturn]] void end_by(int signal_number) {
    take_default_action(signal_number);
    std::_Exit(128 + signal_number);  // not reached: the signal ends the program
  }

  // Stops the program as Ctrl-Z does; returns once it is continued, with
  // the SIGCONT that continued it taken.
  void stop() {
    take_default_action(SIGTSTP);
    struct sigaction ours {};
    ours.sa_handler = on_signal;
    sigemptyset(&ours.sa_mask);
    sigaction(SIGTSTP, &ours, nullptr);
    let_through(SIGCONT);
  }

 private:
  static void take_default_action(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    ::raise(signal_number);
    let_through(signal_number);  // acted on here
  }

  // Unblocks the signal for a moment, so that it is acted on if pending.
  static void let_through(int signal_number) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    sigprocmask(SIG_BLOCK, &only, nullptr);
  }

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

enum class Wait { Byte, Nothing, Timeout, Signal, HangUp };

// Waits until standard input is readable, at most `timeout` (none: as long
// as it takes), with the signals of `mask` let through, atomically, so that
// none that comes just before the wait is missed; without a mask they stay
// as they are. pselect's result.
int wait_readable(const timespec* timeout, const sigset_t* mask) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(STDIN_FILENO, &readable);
  return ::pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr, timeout, mask);
}

constexpr timespec kBriefWait{0, kSequenceWaitNanoseconds};

// Waits for a key, `briefly` for the rest of an escape sequence. A hang-up
// or a failed read shows as HangUp.
Wait wait_for_byte(bool briefly, const sigset_t* mask) {
  if (!input.empty()) return Wait::Byte;
  const int ready = wait_readable(briefly ? &kBriefWait : nullptr, mask);
  if (ready < 0) return errno == EINTR ? Wait::Signal : Wait::HangUp;
  if (ready == 0) return Wait::Timeout;
  // A hang-up shows as readable too: the read tells.
  const long got = input.read_some();
  if (got > 0) return Wait::Byte;
  return got < 0 ? Wait::HangUp : Wait::Nothing;
}

void draw(const Drawing& drawing) { write_out(terminal_bytes(drawing)); }

// Asks the terminal where its cursor is, as ESC [ 6 n. The reply comes in
// with the keys; the keys typed meanwhile are kept for the editor, in their
// order. Without a reply within the wait, renewed a few times while keys
// come, or with a hang-up, the place stays unknown. The signals stay
// blocked, to be taken at the next wait for a key.
std::optional<CursorReport> ask_cursor() {
  write_out("\x1b[6n");
  // Keys read before and not yet taken stay first.
  std::string keys;
  while (!input.empty() && keys.size() < InputBuffer::kPutBackSize) keys += static_cast<char>(input.take());
  std::optional<CursorReport> reply;
  // Keys typed meanwhile renew the wait, a few dozen reads at most.
  for (int reads = 0; reads < kReplyReads && !reply && keys.size() < InputBuffer::kPutBackSize; ++reads) {
    if (wait_readable(&kBriefWait, nullptr) <= 0 || input.read_some() <= 0) break;
    while (!input.empty() && keys.size() < InputBuffer::kPutBackSize) keys += static_cast<char>(input.take());
    reply = find_cursor_report(keys);
  }
  if (reply) keys.erase(reply->at, reply->length);
  input.put_back(keys);
  return reply;
}

// Whether the terminal was resized again, taking that resize's signal.
bool resized_again() {
  sigset_t pending;
  sigemptyset(&pending);
  if (::sigpending(&pending) != 0 || sigismember(&pending, SIGWINCH) != 1) return false;
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGWINCH);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);  // the handler takes it here
  sigprocmask(SIG_BLOCK, &only, nullptr);
  pending_resize = 0;
  return true;
}

// The terminal's size after a resize and where its cursor is then. A
// resize that comes while the terminal is asked makes the reply stale: it
// is asked again, a few times at most.
ScreenSize size_after_resize() {
  ScreenSize size = screen_size();
  for (int ask = 0; ask < kReplyWaits; ++ask) {
    const auto reply = ask_cursor();
    if (resized_again()) {
      size = screen_size();
      continue;
    }
    if (reply) {
      size.cursor_row = reply->row;
      size.cursor_column = reply->column;
    }
    break;
  }
  return size;
}

// Waits until no resize has come for a while, with the signals let
// through: tmux wraps a pane's rows again at once but tells its program of
// a size that follows another closely only up to a quarter of a second
// later, and what is drawn meanwhile at the size told lands on rows of
// another width. False when another signal came, to be acted on first.
bool settled(const SignalGuard& signals) {
  for (int waits = 0; waits < kSettleWaits; ++waits) {
    pending_resize = 0;
    const int woken = ::pselect(0, nullptr, nullptr, nullptr, &kSettleWait, signals.wait_mask());
    if (woken == 0) return true;
    if (pending_end != 0 || pending_stop != 0 || pending_continue != 0) {
      pending_resize = 1;
      return false;
    }
  }
  return true;
}

// How the terminal treats its rows, as its replies have shown: it stays the
// same terminal from one answer to the next.
std::optional<lineeditor::Reflow> terminal_reflow;

Answer edit_answer(std::string_view prompt) {
  EditSession session(prompt, terminal_reflow);
  SignalGuard signals;
  const bool raw = enter_raw_mode();
  // Keys are drawn at the size the last resize gave: one that has come
  // since is followed at the next wait, with the terminal asked.
  ScreenSize size = screen_size();
  draw(session.redraw(size));
  bool locate = raw;      // where the drawing starts is asked once it is on the screen
  bool signalled = false;  // a signal came while a resize settled

  const auto end_with = [&](Answer answer) {
    if (raw) leave_raw_mode();
    terminal_reflow = session.reflow();
    return answer;
  };
  for (;;) {
    if (locate) {
      locate = false;
      if (const auto reply = ask_cursor()) session.locate(reply->row);
    }
    Wait wait = signalled ? Wait::Signal : wait_for_byte(session.awaiting_sequence(), signals.wait_mask());
    signalled = false;
    if (wait == Wait::Nothing) continue;
    if (wait == Wait::HangUp) {
      // The SIGHUP of the same hang-up may have come after the wait: the
      // program then dies by it, as it would have in the wait.
      signals.take_pending();
      if (pending_end != 0) wait = Wait::Signal;
    }
    if (wait == Wait::HangUp) return end_with({session.editor().text(), false, true});
    if (wait == Wait::Signal) {
      // The shell starts a fresh line after a program it ran stops or ends
      // by a signal; the cursor goes to the answer's end for it.
      if (pending_end != 0) {
        draw(session.redraw_at_end(size));
        if (raw) leave_raw_mode();
        signals.end_by(pending_end);
      }
      if (pending_stop != 0) {
        pending_stop = 0;
        draw(session.redraw_at_end(size));
        if (raw) leave_raw_mode();
        signals.stop();
        pending_continue = 1;
      }
      if (pending_continue != 0) {
        // Whoever stopped the program, the shell has had the terminal and
        // set its own mode: edit on in raw mode, on a fresh line.
        pending_continue = 0;
        if (raw) enter_raw_mode();
        session.restart();
        locate = raw;
      }
      if (pending_resize != 0) {
        if (!settled(signals)) {
          signalled = true;
          continue;
        }
        size = raw ? size_after_resize() : screen_size();
      }
      draw(session.redraw(size));
      size.cursor_row = size.cursor_column = ScreenSize::kNotKnown;
      continue;
    }

    bool done = false;
    if (wait == Wait::Timeout) session.sequence_timeout();
    // Every key already read is applied before the screen is drawn again.
    while (!done && !input.empty()) done = session.feed(input.take());
    if (done) {
      draw(session.finish(size));
      return end_with({session.editor().text(), false, false});
    }
    draw(session.redraw(size));
  }
}

}  // namespace

std::optional<CursorReport> find_cursor_report(std::string_view keys) {
  // Reads a number of 1 to 6 digits at `i` and then `end`, moving `i`
  // past them; false when they are not there.
  const auto number = [keys](std::size_t& i, std::size_t& value, char end) {
    const std::size_t first = i;
    for (value = 0; i < keys.size() && keys[i] >= '0' && keys[i] <= '9' && i - first < 6; ++i) {
      value = value * 10 + static_cast<std::size_t>(keys[i] - '0');
    }
    return i > first && i < keys.size() && keys[i++] == end;
  };
  for (std::size_t at = keys.find("\x1b["); at != std::string_view::npos; at = keys.find("\x1b[", at + 1)) {
    std::size_t i = at + 2;
    std::size_t row = 0;
    std::size_t column = 0;
    if (number(i, row, ';') && number(i, column, 'R')) {
      return CursorReport{at, i - at, row > 0 ? row - 1 : 0, column > 0 ? column - 1 : 0};
    }
  }
  return std::nullopt;
}

std::string terminal_bytes(const Drawing& drawing) {
  std::string out;
  const auto sequence = [&out](std::size_t count, char command) {
    out += "\x1b[";
    out += std::to_string(count);
    out += command;
  };
  for (const lineeditor::DrawOp& op : drawing) {
    switch (op.kind) {
      case DrawKind::Text:
        out += op.text;
        break;
      case DrawKind::NewLine:
        out += "\r\n";
        break;
      case DrawKind::EraseRow:
        out += "\x1b[K";
        break;
      case DrawKind::EraseBelow:
        // Blank rows put in: the rows from here down go off the bottom,
        // with GNU screen's note that a row goes on in the next, which
        // erasing would leave, and none goes into the scrollback, as rows
        // deleted or a screen erased from the top do in GNU screen and tmux.
        sequence(op.count, 'L');
        break;
      case DrawKind::UpToFirstColumn:
        sequence(op.count, 'A');
        out += '\r';
        break;
      case DrawKind::ToColumn:
        if (op.count == 0) out += '\r';
        else sequence(op.count + 1, 'G');
        break;
    }
  }
  return out;
}

void prepare() {
  // A closed pipe on standard output only loses the transcript; the
  // conversion goes on. A file-size limit makes the write fail, and the
  // failure removes the partial output.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void write_out(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere to show it; the run goes on
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// The terminal's mode is put back after each answer: nothing is left.
void restore() {}

// A terminal stays open after its program ends.
void keep_window_open() {}

Answer read_answer(std::string_view prompt) {
  // A terminal is what has a terminal's mode (as isatty asks).
  termios mode{};
  input_is_terminal = ::tcgetattr(STDIN_FILENO, &saved_mode) == 0;
  editing = input_is_terminal && ::tcgetattr(STDOUT_FILENO, &mode) == 0;
  if (editing) return edit_answer(prompt);
  // The terminal's own line input, or piped input.
  return read_line_answer(prompt, input);
}

}  // namespace dialogue::console
