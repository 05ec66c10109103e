/*
 * The raw mode, the hang-up check and the wait all work on standard input, while writes and the
 * size query share one descriptor, standard output until draw_on_input_terminal changes it. That
 * choice therefore has to come before the first write or size query it should affect.
 * terminal_bytes touches no terminal: it builds a string, which write_terminal can then send.
 */
#include "dialogue/console/terminal_posix.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <unistd.h>

#include "dialogue/files/files.h"

namespace dialogue::console {

bool enter_raw_mode(const termios& saved) {
  termios raw = saved;
  // With ICRNL left on, Enter's CR would arrive as LF, the same byte as Ctrl-J; with IXON, Ctrl-S
  // and Ctrl-Q would be taken as flow control.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  // Reads return at once, with what there is: keys seen by the wait may be
  // gone by the time of the read, flushed by Ctrl-C.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return ::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) == 0;
}

void leave_raw_mode(const termios& saved) {
  sigset_t background;
  sigemptyset(&background);
  sigaddset(&background, SIGTTOU);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &background, &before);
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
  // Setting the old mask, not just unblocking, keeps SIGTTOU blocked for a caller that had it
  // blocked.
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

namespace {

int terminal_fd = STDOUT_FILENO;

}  // namespace

void draw_on_input_terminal(bool on_input) { terminal_fd = on_input ? STDIN_FILENO : STDOUT_FILENO; }

void write_terminal(std::string_view bytes) { files::write_all(terminal_fd, bytes); }

lineeditor::ScreenSize screen_size() {
  winsize size{};
  if (::ioctl(terminal_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return {size.ws_col, size.ws_row};
  return {};
}

bool terminal_hung_up() {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  // The zero timeout makes this a check, not a wait; poll reports these three events though only
  // POLLIN is asked for.
  return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int wait_readable(const timespec* timeout, const sigset_t* mask) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(STDIN_FILENO, &readable);
  return ::pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr, timeout, mask);
}

std::string terminal_bytes(const lineeditor::Drawing& drawing) {
  using lineeditor::DrawKind;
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
        out += "\x1b[J";
        break;
      case DrawKind::ToRow:
        // Rows count from 0 here but from 1 on the terminal: row 9 becomes ESC [ 10 H.
        sequence(op.count + 1, 'H');
        break;
      case DrawKind::Up:
        sequence(op.count, 'A');
        break;
      case DrawKind::Down:
        sequence(op.count, 'B');
        break;
      case DrawKind::Left:
        if (op.count == 1) out += '\b';
        else sequence(op.count, 'D');
        break;
      case DrawKind::ToColumn:
        // From the row's start, as every terminal counts a move forward
        // alike; some count an absolute column from 0.
        out += '\r';
        // Terminals take a count of 0 as 1, so column 0 must be the CR alone.
        if (op.count > 0) sequence(op.count, 'C');
        break;
    }
  }
  return out;
}

}  // namespace dialogue::console
