// The console on POSIX systems: standard input and output, the answer
// edited at a terminal or read as a line, and the signals set for the run.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "dialogue/console/console.h"
#include "dialogue/files/files.h"
#include "dialogue/console/edit_loop.h"
#include "dialogue/console/editing_terminal_posix.h"
#include "dialogue/console/line_input.h"
#include "dialogue/console/terminal_posix.h"

namespace dialogue::console {
namespace {

// Whether standard input is a terminal, as the answer being read found it:
// one that has gone away no longer says so.
bool input_is_terminal = false;

// Whether standard input can seek, once asked: a file read ahead in is
// set back at the end of the run, and any other input is read a byte at a
// time off a terminal, so that a program after this one on the same input
// gets the lines after this one's answers.
std::optional<bool> input_seeks;
bool input_can_seek() {
  if (!input_seeks) input_seeks = ::lseek(STDIN_FILENO, 0, SEEK_CUR) >= 0;
  return *input_seeks;
}

// Reads standard input, retrying a read a signal cut short. A terminal that
// went away gives nothing more, which is no end of input but a failure. A
// standard input set not to block is waited for, as one that blocks would
// be.
long read_input(std::uint8_t* into, std::size_t size) {
  if (!input_is_terminal && !input_can_seek()) size = 1;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, into, size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd fd{STDIN_FILENO, POLLIN, 0};
      if (::poll(&fd, 1, -1) < 0 && errno != EINTR) return -1;
      continue;
    }
    if (got < 0) return -1;
    if (got == 0 && input_is_terminal && terminal_hung_up()) return -1;
    return static_cast<long>(got);
  }
}

// The first bytes of a file read from past its start, read where they are
// without moving the offset the next read starts at.
long read_input_start(std::uint8_t* into, std::size_t size) {
  if (!input_can_seek() || ::lseek(STDIN_FILENO, 0, SEEK_CUR) <= 0) return -1;
  for (;;) {
    const ssize_t got = ::pread(STDIN_FILENO, into, size, 0);
    if (got < 0 && errno == EINTR) continue;
    return static_cast<long>(got);
  }
}

constinit InputBuffer input(read_input, read_input_start);

// Whether a write to standard output failed.
bool output_lost = false;

// The terminal in raw mode and the answers edited at it, from the first
// answer edited there to the end of the answers.
struct Editing {
  explicit Editing(const termios& saved) : terminal(saved) {}
  EditingTerminal terminal;
  AnswerEditor answers{terminal};
};
constinit std::optional<Editing> editing;

}  // namespace

void prepare() {
  // A closed pipe on standard output loses the transcript and fails the
  // run at its end, but the conversion goes on. A file-size limit makes
  // the write fail, and the failure removes the partial output.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void write_out(std::string_view bytes) {
  // Nowhere to show it: the run goes on.
  if (!files::write_all(STDOUT_FILENO, bytes)) output_lost = true;
}

bool output_failed() { return output_lost; }

void end_answers() {
  if (!editing) return;
  editing->answers.await_replies();
  editing.reset();
}

// A file read ahead in is set back to the byte after the last answer's
// line.
void restore() {
  end_answers();
  if (!input_is_terminal && input.unread() > 0 && input_can_seek()) {
    ::lseek(STDIN_FILENO, -static_cast<off_t>(input.unread()), SEEK_CUR);
  }
}

namespace {

sigset_t unheld{};

}  // namespace

void hold_interruptions() {
  sigset_t held{};
  sigemptyset(&held);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) sigaddset(&held, signal_number);
  sigprocmask(SIG_BLOCK, &held, &unheld);
}

// A signal that came while held is taken as the mask goes back.
void release_interruptions() { sigprocmask(SIG_SETMASK, &unheld, nullptr); }

// A terminal stays open after its program ends.
void keep_window_open(int) {}

Answer read_answer(std::string_view prompt) {
  // A terminal is what has a terminal's mode (as isatty asks). Keys typed
  // at one are edited in place whatever standard output is: with standard
  // output elsewhere (`fontpack > log`, `fontpack | tee log`) the answer is
  // drawn on the terminal standard input is, when that is open for
  // writing too, and standard output gets the prompt and the answer.
  termios saved{};
  termios mode{};
  input_is_terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  const bool output_is_terminal = ::tcgetattr(STDOUT_FILENO, &mode) == 0;
  const int input_access = ::fcntl(STDIN_FILENO, F_GETFL);
  const bool input_writable = input_access >= 0 && (input_access & O_ACCMODE) == O_RDWR;
  if (!input_is_terminal || !(output_is_terminal || input_writable)) return read_line_answer(prompt, input);
  draw_on_input_terminal(!output_is_terminal);
  if (!editing) editing.emplace(saved);
  Answer answer = editing->answers.edit(prompt);
  if (!output_is_terminal && !answer.failed) {
    write_out(prompt);
    echo_answer(answer);
  }
  return answer;
}

}  // namespace dialogue::console
