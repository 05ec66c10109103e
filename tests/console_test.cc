// The programs at a real terminal: keys typed into a pseudo-terminal as a
// terminal sends them, and the terminal's settings checked afterwards.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/program_runner.h"

namespace testing_support {
namespace {

using namespace std::chrono_literals;

// Only the four flag words and the control characters are compared; line speeds don't count. The
// memcmp covers the whole c_cc array, so both sides should start zeroed, as before_ and `after`
// do.
bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// One program on a 30-column pseudo-terminal.
class Terminal {
 public:
  // The parent keeps both ends open: slave_ must outlive the program so its settings can still be
  // read after the end. Failures here are EXPECTs because gtest's ASSERT macros can't be used in a
  // constructor.
  Terminal(const char* program, const ScratchFolder& folder) {
    winsize size{};
    size.ws_row = 24;
    // Narrow on purpose: the first prompt takes 25 columns, so a 72-character answer runs over
    // several rows.
    size.ws_col = 30;
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // Output as the program writes it, without NL turned into CR NL.
    termios settings{};
    ::tcgetattr(slave_, &settings);
    settings.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    ::tcsetattr(slave_, TCSANOW, &settings);
    // Taken after ONLCR is cleared and before the fork, so this is exactly what the program finds
    // and must put back.
    EXPECT_EQ(::tcgetattr(slave_, &before_), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      // login_tty makes the slave the controlling terminal and standard input, output and error.
      // Status 127 keeps a failed start apart from the status 1 the tests expect.
      if (::login_tty(slave_) != 0 || ::chdir(folder.path().c_str()) != 0) ::_exit(127);
      ::execl(program, program, static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Terminal() {
    // A failed fork leaves pid_ at -1, and kill(-1) would signal every process it may reach. A
    // program already reaped must not be signalled either, as its pid may be reused.
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(master_);
    ::close(slave_);
  }

  // Reads what the program shows until `text` has appeared `count` times.
  bool wait_for(const std::string& text, int count = 1) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Counts over everything shown so far, so text that came during an earlier wait satisfies this
    // one at once.
    while (occurrences(text) < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      read_some(50);
    }
    return true;
  }

  // Sends the keys in one write, as a terminal sends one key's bytes.
  void type(std::string_view keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

  // Waits for the program's end; its wait status.
  int wait_end() {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Output is read while waiting, since a program blocked on a full terminal buffer would never
    // end. On timeout -1 is returned and ended_ stays false, which leaves the kill to the
    // destructor.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      read_some(20);
    }
    ended_ = true;
    // Collects what the program wrote just before its end, until nothing is waiting.
    while (read_some(0)) {
    }
    return status;
  }

  bool settings_restored() const {
    termios after{};
    return ::tcgetattr(slave_, &after) == 0 && same_settings(before_, after);
  }
  const std::string& shown() const { return shown_; }

 private:
  int occurrences(const std::string& text) const {
    int count = 0;
    for (auto at = shown_.find(text); at != std::string::npos; at = shown_.find(text, at + 1)) ++count;
    return count;
  }
  // Does a single read; false means timeout, error or end of input alike.
  bool read_some(int timeout_ms) {
    pollfd fd{master_, POLLIN, 0};
    if (::poll(&fd, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    shown_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  termios before_{};
  std::string shown_;
};

// Matched against a whole entry of `keys`, so a case can't type a lone | as a key.
constexpr std::string_view kPause = "|";  // a pause long enough to tell a lone Esc

struct ConsoleCase {
  std::string name;
  // Views own nothing: long_name has to outlive the cases.
  std::vector<std::string_view> keys;  // one write each
  std::string input_name;              // as the not-found message shows it
};

TEST(Console, TypedKeysMakeTheName) {
  const std::string long_name(70, 'n');
  // In the utf-8 case, one backspace removes both bytes of é, "e" makes "cafe", two lefts put the
  // cursor between a and f, and \x08 removes the a: "cfe".
  const ConsoleCase cases[] = {
      {"plain", {"f", "o", "n", "t", "\r"}, "font.pf"},
      {"home and end in several forms",
       {"b", "\x1b[H", "a", "\x1b[F", "c", "\x1b[1~", "<", "\x1b[4~", ">", "\x1bOH", "[", "\x1bOF", "]", "\x1b[7~",
        "(", "\x1b[8~", ")", "\r"},
       "([<abc>]).pf"},
      {"unknown sequences are dropped whole",
       {"a", "\x1b[15~", "\x1b[1;5C", "\x1b[5~", "\x1b[A", "\x1bOQ", "b", "\r"},
       "ab.pf"},
      {"a lone Esc clears", {"junk", "\x1b", kPause, "ok", "\r"}, "ok.pf"},
      {"utf-8 and backspace", {"caf", "\xc3\xa9", "\x7f", "e", "\x1b[D", "\x1b[D", "\x08", "\r"}, "cfe.pf"},
      {"delete", {"abc", "\x1b[H", "\x1b[3~", "\r"}, "bc.pf"},
      {"a long answer stays editable", {long_name, "\x1b[H", "X", "\x1b[F", "Y", "\r"}, "X" + long_name + "Y.pf"},
      {"keys typed ahead of a redraw", {"ab\x1b[Dx\r"}, "axb.pf"},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the terminal, so it is destroyed after the program running in it has been
    // stopped.
    const ScratchFolder folder;
    Terminal terminal(kFontpack, folder);
    ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
    for (const std::string_view keys : c.keys) {
      if (keys == kPause) std::this_thread::sleep_for(400ms);
      else terminal.type(keys);
    }
    ASSERT_TRUE(terminal.wait_for("Enter FNT file name: ")) << terminal.shown();
    terminal.type("\r");
    const int status = terminal.wait_end();
    // A timeout's -1 fails here too, as it doesn't count as a normal exit.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(terminal.shown().find("Error: File '" + c.input_name + "' not found!"), std::string::npos)
        << terminal.shown();
    EXPECT_TRUE(terminal.settings_restored());
  }
}

TEST(Console, TheWholeAnswerIsShownFollowedByOneLineBreak) {
  const ScratchFolder folder;
  Terminal terminal(kFontpack, folder);
  ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
  // Enter is pressed with the cursor just after "a", yet the final drawing must still hold all of
  // "abc".
  terminal.type("abc\x1b[D\x1b[D\r");
  ASSERT_TRUE(terminal.wait_for("Enter FNT file name: "));
  // The last drawing of the first answer: the prompt, all of it, one line
  // break, and straight on to the next prompt.
  EXPECT_NE(terminal.shown().find("Enter PF font file name: abc\r\n\r\x1b[JEnter FNT file name: "),
            std::string::npos)
      << terminal.shown();
  terminal.type("\r");
  terminal.wait_end();
}

TEST(Console, CtrlCEndsTheRunAndRestoresTheTerminal) {
  const ScratchFolder folder;
  folder.write("font.fnt", "keep");
  Terminal terminal(kFontpack, folder);
  ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
  terminal.type("font\r");
  ASSERT_TRUE(terminal.wait_for("Enter FNT file name: "));
  terminal.type("half");
  terminal.type("\x03");
  const int status = terminal.wait_end();
  // The program must die of SIGINT itself; exiting with some status of its own would fail.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status << terminal.shown();
  EXPECT_TRUE(terminal.settings_restored());
  EXPECT_EQ(folder.entries(), (std::map<std::string, std::string>{{"font.fnt", "keep"}}));
}

}  // namespace
}  // namespace testing_support
