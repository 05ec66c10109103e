// The programs at a real terminal: keys typed into a pseudo-terminal as a
// terminal sends them, and the terminal's settings checked afterwards.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dialogue/console/terminal_posix.h"
#include "tests/program_runner.h"

namespace testing_support {
namespace {

// Whether what the terminal showed holds `text`; a failure names the text
// and shows both with their control bytes escaped.
testing::AssertionResult shows(const std::string& shown, const std::string& text) {
  if (shown.find(text) != std::string::npos) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "expected " << testing::PrintToString(text) << " in "
                                     << testing::PrintToString(shown);
}

using namespace std::chrono_literals;

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A wait status as a person would say it.
std::string described(int status) {
  if (status == -1) return "still running";
  if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("ended by ") + ::strsignal(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

struct TerminalOptions {
  unsigned short columns = 30;
  unsigned short rows = 24;
  bool ignore_hangup = false;  // started as under nohup
  bool block_hangup = false;   // started with SIGHUP blocked: it comes after the end of input
  bool piped_output = false;   // standard output a pipe, as under `| tee log`
  // Started by a process that leads the terminal's session and stays, as
  // a shell does, so that the program's end does not hang the terminal up.
  bool under_leader = false;
  // Under the leader, the program in a process group of its own that has
  // the terminal, as a shell runs a job, until the leader takes it back.
  bool own_group = false;
  // Instead of the program, this command (with its arguments), as a shell.
  std::vector<std::string> command = {};
  // Set for the program, in an environment otherwise the test's own.
  std::vector<std::string> environment = {};
};

extern "C" char** environ;

std::vector<std::string> program_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> out = extra;
  for (char** entry = environ; *entry != nullptr; ++entry) out.emplace_back(*entry);
  return out;
}

// One program on a pseudo-terminal, its controlling terminal.
class Terminal {
 public:
  explicit Terminal(const char* program, const ScratchFolder& folder, TerminalOptions options = {}) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(::grantpt(master_), 0);
    EXPECT_EQ(::unlockpt(master_), 0);
    const std::string slave_name = ::ptsname(master_);
    slave_ = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave_, 0);
    resize(options.columns, options.rows);
    // Output as the program writes it, without NL turned into CR NL.
    termios settings{};
    ::tcgetattr(slave_, &settings);
    settings.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    ::tcsetattr(slave_, TCSANOW, &settings);
    EXPECT_EQ(::tcgetattr(slave_, &before_), 0);
    std::vector<std::string> environment = program_environment(options.environment);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    int pipe_ends[2] = {-1, -1};
    if (options.piped_output) {
      EXPECT_EQ(::pipe(pipe_ends), 0);
    }
    int status_ends[2] = {-1, -1};
    int take_back_ends[2] = {-1, -1};
    if (options.under_leader) {
      EXPECT_EQ(::pipe(status_ends), 0);
    }
    if (options.own_group) {
      EXPECT_EQ(::pipe(take_back_ends), 0);
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      reset_signals();
      if (options.ignore_hangup) ::signal(SIGHUP, SIG_IGN);
      if (options.block_hangup) {
        sigset_t hangup;
        sigemptyset(&hangup);
        sigaddset(&hangup, SIGHUP);
        ::sigprocmask(SIG_BLOCK, &hangup, nullptr);
      }
      ::close(master_);
      ::close(slave_);
      // A new session whose controlling terminal is the one opened first.
      if (::setsid() < 0) ::_exit(127);
      const int terminal = ::open(slave_name.c_str(), O_RDWR);
      if (terminal < 0 || ::chdir(folder.path().c_str()) != 0) ::_exit(127);
      for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(terminal, fd);
      if (terminal > STDERR_FILENO) ::close(terminal);
      if (options.piped_output) {
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
      }
      if (options.under_leader) {
        // The leader passes on the program's wait status and stays.
        ::close(status_ends[0]);
        const pid_t child = ::fork();
        if (child == 0) {
          ::close(status_ends[1]);
          if (options.own_group) {
            ::setpgid(0, 0);
            ::signal(SIGTTOU, SIG_IGN);
            if (::tcsetpgrp(STDIN_FILENO, ::getpid()) != 0) ::_exit(127);
            ::signal(SIGTTOU, SIG_DFL);
          }
          exec_program(program, envp.data());
        }
        if (options.own_group) {
          // At a byte from the test, or its end.
          char byte = 0;
          if (::read(take_back_ends[0], &byte, 1) < 0) ::_exit(127);
          ::signal(SIGTTOU, SIG_IGN);
          if (::tcsetpgrp(STDIN_FILENO, ::getpgrp()) != 0) ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (::write(status_ends[1], &status, sizeof status) != sizeof status) ::_exit(127);
        for (;;) ::pause();
      }
      if (!options.command.empty()) {
        std::vector<char*> argv;
        for (std::string& word : options.command) argv.push_back(word.data());
        argv.push_back(nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
      }
      exec_program(program, envp.data());
    }
    if (options.piped_output) {
      ::close(pipe_ends[1]);
      piped_ = pipe_ends[0];
    }
    if (options.under_leader) {
      ::close(status_ends[1]);
      status_ = status_ends[0];
    }
    if (options.own_group) {
      ::close(take_back_ends[0]);
      take_back_ = take_back_ends[1];
    }
  }
  ~Terminal() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (piped_ >= 0) ::close(piped_);
    if (status_ >= 0) ::close(status_);
    if (take_back_ >= 0) ::close(take_back_);
    ::close(slave_);
  }

  void resize(unsigned short columns, unsigned short rows) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    EXPECT_EQ(::ioctl(master_, TIOCSWINSZ, &size), 0);
  }

  // Closes the terminal's far end, as closing a terminal window does.
  void hang_up() {
    ::close(master_);
    master_ = -1;
  }

  void signal(int signal_number) const { ::kill(pid_, signal_number); }

  // The process group that has the terminal.
  pid_t foreground() const {
    pid_t group = -1;
    ::ioctl(master_, TIOCGPGRP, &group);
    return group;
  }

  // Under a leader, with the program in a group of its own: the leader
  // takes the terminal back, as a shell does after its job stops. True
  // once it has.
  bool take_terminal_back() {
    if (::write(take_back_, "x", 1) != 1) return false;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (foreground() != pid_) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      read_some(1);
    }
    return true;
  }

  // Waits until the program has stopped, 5 s at most.
  bool wait_stopped() {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    int status = 0;
    while (::waitpid(pid_, &status, WUNTRACED | WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      read_some(20);
    }
    return WIFSTOPPED(status);
  }

  // Sets the terminal's modes from outside, as a shell does when it takes
  // the terminal back.
  void set_cooked() const { ::tcsetattr(slave_, TCSANOW, &before_); }

  // Reads what the program shows, on the terminal and on a piped standard
  // output alike, until `text` has appeared `count` times.
  bool wait_for(const std::string& text, int count = 1) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (occurrences(text) < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      read_some(50);
    }
    return true;
  }

  // Waits until the program has written more than `size` bytes in all and
  // sleeps again, waiting for keys, then reads all it wrote: once it has
  // taken a key and sleeps again, all it drew for the key is written.
  bool wait_written(std::size_t size) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (shown_.size() <= size || unread_input() != 0 || !sleeping()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      read_some(1);
    }
    // A poll of the far end takes in what the program has written.
    while (read_some(0)) {
    }
    return true;
  }

  // Types the keys in one write and waits until the program has read them
  // all and sleeps again, then reads all it wrote: what it drew for them
  // before waiting again.
  bool type_then_wait_taken(std::string_view keys) {
    const std::size_t before = bytes_read();
    type(keys);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (bytes_read() < before + keys.size() || !sleeping()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      read_some(1);
    }
    while (read_some(0)) {
    }
    return true;
  }

  // Sends the keys in one write, as a terminal sends one key's bytes.
  void type(std::string_view keys) { ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

  // Waits for the program's end; its wait status.
  int wait_end() {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    if (status_ >= 0) {
      // Under a leader that stays: the leader tells.
      pollfd fd{status_, POLLIN, 0};
      while (::poll(&fd, 1, 0) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return -1;
        read_some(20);
      }
      if (::read(status_, &status, sizeof status) != sizeof status) return -1;
      while (read_some(0)) {
      }
      return status;
    }
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      read_some(20);
    }
    ended_ = true;
    while (read_some(0)) {
    }
    return status;
  }

  // The bytes typed that nothing has read yet.
  int unread_input() const {
    int count = -1;
    ::ioctl(slave_, FIONREAD, &count);
    return count;
  }
  // After the program: the bytes typed that it left, as the shell would
  // read them next, in its own editing's non-canonical mode (in canonical
  // mode only whole lines count).
  int left_for_the_shell() const {
    // The terminal takes in bytes typed a moment after they were sent.
    std::this_thread::sleep_for(100ms);
    termios cooked{};
    ::tcgetattr(slave_, &cooked);
    termios raw = cooked;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    ::tcsetattr(slave_, TCSANOW, &raw);
    const int count = unread_input();
    ::tcsetattr(slave_, TCSANOW, &cooked);
    return count;
  }
  bool settings_restored() const {
    termios after{};
    return ::tcgetattr(slave_, &after) == 0 && same_settings(before_, after);
  }
  const std::string& shown() const { return shown_; }
  int count(const std::string& text) const { return occurrences(text); }
  // What the program has written after the `count`th `text`.
  std::string shown_after(const std::string& text, int count = 1) const {
    std::size_t at = std::string::npos;
    for (int i = 0; i < count; ++i) {
      at = shown_.find(text, at == std::string::npos ? 0 : at + 1);
      if (at == std::string::npos) return {};
    }
    return shown_.substr(at + text.size());
  }
  // Whether what the program has written so far holds the text.
  bool shows_now(const std::string& text) {
    while (read_some(0)) {
    }
    return shown_.find(text) != std::string::npos;
  }
  // What went to a piped standard output alone.
  const std::string& piped_shown() const { return piped_shown_; }

 private:
  int occurrences(const std::string& text) const {
    int count = 0;
    for (auto at = shown_.find(text); at != std::string::npos; at = shown_.find(text, at + 1)) ++count;
    return count;
  }
  // Whether the program sleeps, as Linux's /proc tells: it does only while
  // it waits for keys.
  bool sleeping() const {
    const std::string stat = read_file("/proc/" + std::to_string(pid_) + "/stat");
    const auto name_end = stat.rfind(')');
    return name_end != std::string::npos && stat.compare(name_end, 3, ") S") == 0;
  }
  // The bytes the program has read, as Linux's /proc tells.
  std::size_t bytes_read() const {
    const std::string io = read_file("/proc/" + std::to_string(pid_) + "/io");
    const auto at = io.find("rchar: ");
    return at == std::string::npos ? 0 : std::stoull(io.substr(at + 7));
  }
  bool read_some(int timeout_ms) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {piped_, POLLIN, 0}};
    if (master_ < 0 && piped_ < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
      return false;
    }
    if (::poll(fds, 2, timeout_ms) <= 0) return false;
    bool got_any = false;
    for (const pollfd& fd : fds) {
      if (fd.fd < 0 || (fd.revents & POLLIN) == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fd.fd, buffer, sizeof buffer);
      if (got <= 0) continue;
      shown_.append(buffer, static_cast<std::size_t>(got));
      if (fd.fd == piped_) piped_shown_.append(buffer, static_cast<std::size_t>(got));
      got_any = true;
    }
    return got_any;
  }

  int master_ = -1;
  int slave_ = -1;
  int piped_ = -1;
  int status_ = -1;  // the leader's pipe, under a leader
  int take_back_ = -1;  // the pipe that has the leader take the terminal back
  pid_t pid_ = -1;
  bool ended_ = false;
  termios before_{};
  std::string shown_;
  std::string piped_shown_;
};

constexpr std::string_view kPause = "|";       // a pause long enough to tell a lone Esc
constexpr std::string_view kShortPause = "~";  // a pause within one key's sequence, as over a slow link

struct ConsoleCase {
  std::string name;
  std::vector<std::string_view> keys;  // one write each
  std::string input_name;              // as the not-found message shows it
  bool exists = false;                 // the input is there: the conversion succeeds
};

TEST(Console, TypedKeysMakeTheName) {
  const std::string long_name(70, 'n');
  const std::string too_long(4100, 'n');
  const std::string erase_all(4096, '\x7f');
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
      // An Esc sent with the key after it is that key with Alt, ignored:
      // tmux sends Alt-o so, and an Esc it held back with the key after it.
      {"Alt with a letter", {"junk", "\x1bout", "\r"}, "junkut.pf"},
      {"a sequence split by a pause", {"ab", "\x1b", kShortPause, "[D", "X", "\r"}, "aXb.pf"},
      {"a sequence split after its introducer", {"ab", "\x1b[", kShortPause, "D", "X", "\r"}, "aXb.pf"},
      {"the keypad in application mode", {"\x1bOp", "\x1bOy\x1bOn", "p", "\x1bOM"}, "09.p"},
      // What the screen shows is the answer, whatever came before.
      {"an answer erased after it reached the bound", {too_long, erase_all, "font\r"}, "font.pf", true},
  };
  // Keys typed at a terminal are edited there whatever standard output is,
  // as for `fontpack | tee log`.
  for (const bool piped_output : {false, true})
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.name + (piped_output ? ", standard output piped" : ""));
    const ScratchFolder folder;
    if (c.exists) folder.write(c.input_name, std::string(4096, 'x'));
    Terminal terminal(kFontpack, folder, {.piped_output = piped_output});
    ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
    for (const std::string_view keys : c.keys) {
      if (keys == kPause) std::this_thread::sleep_for(400ms);
      else if (keys == kShortPause) std::this_thread::sleep_for(30ms);
      else terminal.type(keys);
    }
    ASSERT_TRUE(terminal.wait_for("Enter FNT file name: ")) << terminal.shown();
    terminal.type("\r");
    const int status = terminal.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (c.exists ? 0 : 1)) << status;
    const std::string outcome = c.exists ? "Write successful!" : "Error: File '" + c.input_name + "' not found!";
    EXPECT_TRUE(shows(terminal.shown(), outcome));
    EXPECT_TRUE(terminal.settings_restored());
  }
}

// Standard output elsewhere: the answers are edited at the terminal, and
// standard output gets the prompts and the answers as piped answers give
// them, and the run's lines.
TEST(Console, AStandardOutputElsewhereGetsTheTranscript) {
  const ScratchFolder folder;
  Terminal terminal(kFontpack, folder, {.piped_output = true});
  ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
  terminal.type("fnt\x1b[D\x1b[Do\r");
  ASSERT_TRUE(terminal.wait_for("Enter FNT file name: ")) << terminal.shown();
  terminal.type("\r");
  const int status = terminal.wait_end();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(terminal.piped_shown(), "Enter PF font file name: font\r\nEnter FNT file name: \r\n\r\n"
                                    "Error: File 'font.pf' not found!\r\n\r\n");
}

TEST(Console, TheWholeAnswerIsShownFollowedByOneLineBreak) {
  const ScratchFolder folder;
  Terminal terminal(kFontpack, folder);
  ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
  terminal.type("abc\x1b[D\x1b[D\r");
  ASSERT_TRUE(terminal.wait_for("Enter FNT file name: "));
  // The last drawing of the first answer: the cursor to its end, one line
  // break, and straight on to the next prompt.
  EXPECT_TRUE(shows(terminal.shown(), "Enter PF font file name: \x1b[Kabc\r\n\rEnter FNT file name: "));
  terminal.type("\r");
  terminal.wait_end();
}

// A key redraws only what it changed: a character typed at the end of a
// long answer is written with no more than a few bytes to place it, and
// Home and End only move the cursor.
TEST(Console, AKeyWritesOnlyWhatItChanged) {
  const unsigned short widths[] = {80, 40};
  const std::string prompt = "Enter PF font file name: ";
  std::string answer;
  for (int i = 0; i < 300; ++i) answer += "abcdefghijklmnopqrstuvwxyz0123456789"[i % 36];
  for (const unsigned short width : widths) {
    SCOPED_TRACE(std::to_string(width) + " columns");
    const ScratchFolder folder;
    Terminal terminal(kFontpack, folder, {.columns = width, .rows = 24});
    ASSERT_TRUE(terminal.wait_written(prompt.size() - 1));
    // What the program wrote for one key.
    const auto written_for = [&terminal](std::string_view key) {
      const std::size_t before = terminal.shown().size();
      terminal.type(key);
      EXPECT_TRUE(terminal.wait_written(before));
      return terminal.shown().substr(before);
    };
    std::string most;  // the most written for a character, and which one
    std::size_t most_at = 0;
    for (std::size_t i = 0; i < answer.size(); ++i) {
      const std::string written = written_for(answer.substr(i, 1));
      ASSERT_NE(written.find(answer[i]), std::string::npos) << "character " << i + 1 << " not drawn";
      if (written.size() > most.size()) {
        most = written;
        most_at = i;
      }
    }
    EXPECT_LE(most.size(), 1u + 4u) << "character " << most_at + 1 << " of " << answer.size() << ": "
                                    << testing::PrintToString(most);
    for (const std::string_view key : {"\x1b[H", "\x1b[F"}) {
      const std::string written = written_for(key);
      EXPECT_LE(written.size(), 16u) << (key == "\x1b[H" ? "Home: " : "End: ") << testing::PrintToString(written);
    }
    terminal.type("\r");
    ASSERT_TRUE(terminal.wait_for("Enter FNT file name: "));
    terminal.type("\r");
    terminal.wait_end();
    EXPECT_TRUE(shows(terminal.shown(), "Error: File '" + answer + ".pf' not found!"));
  }
}

// The rows a terminal `width` columns wide shows once it has carried out
// `bytes`: ASCII text with autowrap, CR, LF, BS, the moves and erases
// ESC [ A, B, C, D, H, K and J, and ESC [ n G to column n counted from
// `first_column`: 1 in most terminals, 0 in Emacs's term (28), which so
// puts the cursor one column right of where others do. Other sequences
// are dropped.
std::vector<std::string> shown_by_terminal(std::string_view bytes, std::size_t width, std::size_t first_column) {
  std::vector<std::string> rows(1, std::string(width, ' '));
  std::size_t row = 0, column = 0;
  bool wrap_pending = false;
  const auto to_row = [&](std::size_t r) {
    row = r;
    if (rows.size() <= row) rows.resize(row + 1, std::string(width, ' '));
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::vector<std::size_t> numbers(1, 0);
      for (i += 2; i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e); ++i) {
        if (bytes[i] == ';') numbers.push_back(0);
        else if (bytes[i] >= '0' && bytes[i] <= '9')
          numbers.back() = numbers.back() * 10 + static_cast<std::size_t>(bytes[i] - '0');
      }
      if (i == bytes.size()) break;
      const std::size_t n = std::max<std::size_t>(numbers[0], 1);
      wrap_pending = false;
      switch (bytes[i]) {
        case 'A': to_row(row - std::min(row, n)); break;
        case 'B': to_row(row + n); break;
        case 'C': column = std::min(column + n, width - 1); break;
        case 'D': column -= std::min(column, n); break;
        case 'G': column = std::min(std::max(numbers[0], first_column) - first_column, width - 1); break;
        case 'H':
          to_row(n - 1);
          column = std::min(std::max<std::size_t>(numbers.size() > 1 ? numbers[1] : 1, 1) - 1, width - 1);
          break;
        case 'J': rows.resize(row + 1); [[fallthrough]];
        case 'K': rows[row].replace(column, width - column, width - column, ' '); break;
        default: break;
      }
    } else if (c == '\r') {
      column = 0;
      wrap_pending = false;
    } else if (c == '\n') {
      to_row(row + 1);
      wrap_pending = false;
    } else if (c == '\b') {
      column -= column > 0 ? 1 : 0;
      wrap_pending = false;
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
      if (wrap_pending) {
        to_row(row + 1);
        column = 0;
        wrap_pending = false;
      }
      rows[row][column] = c;
      if (column + 1 == width) wrap_pending = true;
      else ++column;
    }
  }
  for (std::string& text : rows) text.erase(text.find_last_not_of(' ') + 1);
  return rows;
}

// Editing keys at Emacs's term: what it shows of the answer is the answer
// taken, as in other terminals.
TEST(Console, EmacsTermShowsTheAnswerTaken) {
  const ScratchFolder folder;
  Terminal terminal(kFontpack, folder, {.columns = 40, .rows = 10});
  ASSERT_TRUE(terminal.wait_written(std::string_view("Enter PF font file name: ").size() - 1));
  const std::string_view left = "\x1b[D", right = "\x1b[C", home = "\x1b[H", end = "\x1b[F";
  for (const std::string_view key : {std::string_view("abcdef"), left, left, std::string_view("X"), home,
                                     std::string_view("Y"), end, std::string_view("Z"), std::string_view("\x7f"),
                                     home, right, std::string_view("\x1b[3~")}) {
    const std::size_t before = terminal.shown().size();
    terminal.type(key);
    ASSERT_TRUE(terminal.wait_written(before)) << testing::PrintToString(key);
  }
  for (const std::size_t first_column : {std::size_t{1}, std::size_t{0}}) {
    EXPECT_EQ(shown_by_terminal(terminal.shown(), 40, first_column)[0], "Enter PF font file name: YbcdXef")
        << (first_column == 0 ? "Emacs's term: " : "other terminals: ") << testing::PrintToString(terminal.shown());
  }
  terminal.type("\r");
  ASSERT_TRUE(terminal.wait_for("Enter FNT file name: "));
  terminal.type("\r");
  terminal.wait_end();
  EXPECT_TRUE(shows(terminal.shown(), "Error: File 'YbcdXef.pf' not found!"));
}

// Ctrl-C, and every signal whose default ends a program, sent while an
// answer is edited: the terminal is restored and the program ends by it.
TEST(Console, AnEndingSignalRestoresTheTerminal) {
  // Ctrl-C and Ctrl-\ typed, as a negative number, and signals sent.
  const int sent[] = {-SIGINT, -SIGQUIT, SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                      SIGPROF, SIGXCPU, SIGIO, SIGPWR};
  for (const int signal_number : sent) {
    SCOPED_TRACE(signal_number == -SIGINT    ? "Ctrl-C"
                 : signal_number == -SIGQUIT ? "Ctrl-\\"
                                             : ::strsignal(signal_number));
    const ScratchFolder folder;
    folder.write("font.fnt", "keep");
    Terminal terminal(kFontpack, folder);
    ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
    terminal.type("font\r");
    ASSERT_TRUE(terminal.wait_for("Enter FNT file name: "));
    terminal.type("half");
    ASSERT_TRUE(terminal.wait_for("half"));
    if (signal_number == -SIGINT) terminal.type("\x03");
    else if (signal_number == -SIGQUIT) terminal.type("\x1c");
    else terminal.signal(signal_number);
    const int status = terminal.wait_end();
    const int expected = signal_number < 0 ? -signal_number : signal_number;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == expected) << status << terminal.shown();
    EXPECT_TRUE(terminal.settings_restored());
    EXPECT_EQ(folder.entries(), (std::map<std::string, std::string>{{"font.fnt", "keep"}}));
  }
}

// A SIGTERM that comes while the editor installs its handlers ends the
// program by it, as at any other moment, and no file is written.
TEST(Console, ASignalWhileTheHandlersAreInstalledIsNotLost) {
#ifdef SIGNAL_AT_INSTALL_PATH
  const ScratchFolder folder;
  folder.write("font.pf", std::string(4096, 'x'));
  Terminal terminal(kFontpack, folder, {.environment = {preload_entry(SIGNAL_AT_INSTALL_PATH)}});
  ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
  terminal.type("font\r\r");
  const int status = terminal.wait_end();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status << terminal.shown();
  EXPECT_EQ(folder.entries(), (std::map<std::string, std::string>{{"font.pf", std::string(4096, 'x')}}));
#else
  GTEST_SKIP() << "built with the sanitizers, whose runtime must be loaded first: no sigaction is interposed";
#endif
}

// Each Enter ends one answer, however the keys come: lines pasted with the
// line ends a file gives them, CR LF, are an Enter each, and an Enter typed
// ahead while the program goes from one answer to the next is not lost.
TEST(Console, EachEnterEndsOneAnswer) {
  struct EnterCase {
    std::string name;
    std::vector<std::string_view> keys;  // one write each, 100 ms apart
    std::string output;                  // the file written
    const char* preload = nullptr;
  };
  const EnterCase cases[] = {
      {"pasted lines ending in CR LF", {"font\r\nout\r\n"}, "out.fnt"},
#ifdef SLOW_LINE_MODE_PATH
      {"an Enter typed ahead between the answers", {"font\r", "\r"}, "font.fnt", SLOW_LINE_MODE_PATH},
#endif
  };
  for (const EnterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    folder.write("font.pf", std::string(4096, 'x'));
    TerminalOptions options;
    if (c.preload != nullptr) options.environment = {preload_entry(c.preload)};
    Terminal terminal(kFontpack, folder, options);
    ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
    for (const std::string_view keys : c.keys) {
      terminal.type(keys);
      std::this_thread::sleep_for(100ms);
    }
    const int status = terminal.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << terminal.shown();
    EXPECT_EQ(folder.entries().count(c.output), 1u) << terminal.shown();
    EXPECT_TRUE(terminal.settings_restored());
  }
}

TEST(Console, AHangUpEndsTheRunAndTouchesNoFile) {
  struct HangUpCase {
    std::string name;
    bool ignore_hangup;
    bool piped_output;
    bool block_hangup = false;
  };
  const HangUpCase cases[] = {
      {"SIGHUP ignored, as under nohup", true, false},
      {"SIGHUP as it is", false, false},
      // Edited at the terminal, standard output elsewhere, as for `fontpack | tee log`.
      {"standard output piped, SIGHUP ignored", true, true},
      {"standard output piped, SIGHUP as it is", false, true},
      // The end of the terminal's input comes first: the program still
      // ends by SIGHUP.
      {"SIGHUP blocked, so that it comes last", false, false, true},
  };
  for (const HangUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    folder.write("font.pf", std::string(4096, 'x'));
    Terminal terminal(kFontpack, folder,
                      {.ignore_hangup = c.ignore_hangup, .block_hangup = c.block_hangup, .piped_output = c.piped_output});
    ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
    terminal.type("font\r");
    ASSERT_TRUE(terminal.wait_for("Enter FNT file name: "));
    terminal.type("xy");
    ASSERT_TRUE(terminal.wait_for("xy"));
    terminal.hang_up();
    const int status = terminal.wait_end();
    if (c.ignore_hangup) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << described(status) << ", expected to exit with 1";
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP)
          << described(status) << ", expected to end by SIGHUP";
    }
    EXPECT_EQ(folder.entries(), (std::map<std::string, std::string>{{"font.pf", std::string(4096, 'x')}}));
  }
}

TEST(Console, EditingGoesOnInRawModeAfterAStopFromOutside) {
  const ScratchFolder folder;
  Terminal terminal(kFontpack, folder);
  ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
  terminal.type("abc");
  ASSERT_TRUE(terminal.wait_for("abc"));
  terminal.signal(SIGSTOP);
  ASSERT_TRUE(terminal.wait_stopped());
  terminal.resize(20, 24);  // resized while stopped
  terminal.set_cooked();  // the shell's fg does this
  terminal.signal(SIGCONT);
  // Continued, the program draws its answer again from the start of the
  // row, at the size the terminal has now: the cursor on the second row.
  ASSERT_TRUE(terminal.wait_for("\rEnter PF font file name: abc\x1b[K")) << terminal.shown();
  terminal.type("\x1b[D");
  terminal.type("X");
  terminal.type("\r");
  ASSERT_TRUE(terminal.wait_for("Enter FNT file name: ")) << terminal.shown();
  terminal.type("\r");
  const int status = terminal.wait_end();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(shows(terminal.shown(), "Error: File 'abXc.pf' not found!"));
  EXPECT_EQ(terminal.shown().find("^["), std::string::npos) << "echoed by a cooked terminal";
  EXPECT_TRUE(terminal.settings_restored());
}

TEST(Console, EscAndEnterInOneWrite) {
  const ScratchFolder folder;
  Terminal terminal(kFontpack, folder);
  ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
  terminal.type("junk");
  terminal.type("\x1b\r");
  ASSERT_TRUE(terminal.wait_for("Enter FNT file name: ")) << terminal.shown();
  terminal.type("\r");
  const int status = terminal.wait_end();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(shows(terminal.shown(), "Error: File '.pf' not found!"));
}

// A 20 x 5 terminal and an answer of nine rows: the terminal scrolls the
// first four into its scrollback as they are written, and with the cursor
// on one of those the screen's rows show the rows from the cursor's on.
TEST(Console, AnAnswerTallerThanTheScreenKeepsTheCursorOnIt) {
  const ScratchFolder folder;
  Terminal terminal(kFontpack, folder, {.columns = 20, .rows = 5});
  ASSERT_TRUE(terminal.wait_for("Enter PF font file n"));  // the prompt wraps
  std::string answer;
  for (int i = 0; i < 150; ++i) answer += static_cast<char>('a' + i % 26);
  terminal.type(answer);
  ASSERT_TRUE(terminal.wait_for(answer.substr(130))) << terminal.shown();
  terminal.type("\x1b[H");
  // Rows 1 to 5, the last one full and so not erased, and the cursor after
  // "ame: ".
  const std::string home = "\x1b[4A\rame: " + answer.substr(0, 95) + "\x1b[4A\r\x1b[5C";
  ASSERT_TRUE(terminal.wait_for(home)) << terminal.shown();
  terminal.type("X");
  ASSERT_TRUE(terminal.wait_for(home + "X" + answer.substr(0, 94) + "\x1b[4A\r\x1b[6C")) << terminal.shown();
  terminal.type("\r");
  ASSERT_TRUE(terminal.wait_for("Enter FNT file name"));
  terminal.type("\r");
  terminal.wait_end();
}

// Types the answer after the prompt, resizes the terminal to `width`
// columns and waits for the question where the cursor is.
void type_then_resize(Terminal& terminal, const std::string& prompt, const std::string& answer,
                      unsigned short width) {
  ASSERT_TRUE(terminal.wait_for(prompt));
  terminal.type(answer);
  ASSERT_TRUE(terminal.wait_for(answer)) << terminal.shown();
  terminal.resize(width, 10);
  ASSERT_TRUE(terminal.wait_for("\x1b[6n")) << terminal.shown();
}

// A narrower terminal: the program asks where the cursor is once the size
// has settled, and draws the answer again from the row the reply gives.
// Keys typed before the reply are kept and drawn after it.
TEST(Console, ANarrowerTerminalIsDrawnFromTheRowItsReplyGives) {
  struct ReplyCase {
    std::string name;
    std::string reply;  // with keys typed before it; none when empty
    std::string drawn;  // the move to the drawing's first row
  };
  // 75 columns on two rows of 40, the cursor on the second, column 35; at 20
  // columns its column is 15 where the line was wrapped again, three rows
  // below the first, and 19 where the rows were cut, one row below it.
  const ReplyCase cases[] = {
      {"wrapped again, a key before the reply", "b\x1b[7;16R\x1b[0n", "\x1b[4H"},
      {"cut", "\x1b[7;20R\x1b[0n", "\x1b[6H"},
      {"no reply: up the fewer rows", "", "\x1b[1A\r"},
  };
  const std::string prompt = "Enter PF font file name: ";
  const std::string answer(50, 'a');
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    Terminal terminal(kFontpack, folder, {.columns = 40, .rows = 10});
    ASSERT_NO_FATAL_FAILURE(type_then_resize(terminal, prompt, answer, 20));
    if (!c.reply.empty()) terminal.type(c.reply);
    // The rest of the last row erased, and without a reply, where the
    // screen's bottom is not known, all of the screen after it.
    std::string expected = "\x1b[6n\x1b[5n" + c.drawn + prompt + answer + (c.reply.empty() ? "\x1b[J" : "\x1b[K");
    if (c.reply.starts_with("b")) expected += "b";
    ASSERT_TRUE(terminal.wait_for(expected)) << terminal.shown();
    terminal.type("\r");
    ASSERT_TRUE(terminal.wait_for("Enter FNT file name"));
    terminal.type("\r");
    terminal.wait_end();
    const std::string name = answer + (c.reply.starts_with("b") ? "b" : "");
    EXPECT_TRUE(shows(terminal.shown(), "Error: File '" + name + ".pf' not found!"));
  }
}

// A drag of the window's edge: a resize every 100 ms, each before the last
// has settled. The first is asked about at once; characters typed at the
// end meanwhile show while the resizes still come, and the answer is
// followed once they stop, after one more question.
TEST(Console, KeysTypedDuringADragShowAtOnce) {
  const ScratchFolder folder;
  Terminal terminal(kFontpack, folder, {.columns = 60, .rows = 10});
  ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
  terminal.type("ab");
  ASSERT_TRUE(terminal.wait_for("ab"));
  int resizes = 0;
  const auto drag = [&] {
    terminal.resize(static_cast<unsigned short>(59 - resizes % 20), 10);
    ++resizes;
    std::this_thread::sleep_for(100ms);
  };
  for (int i = 0; i < 3; ++i) drag();
  terminal.type("c");
  // After the first question, which the prompt and the answer precede.
  const auto key_shown = [&terminal] {
    terminal.shows_now("");
    return terminal.shown_after("\x1b[5n").find('c') != std::string::npos;
  };
  while (resizes < 30 && !key_shown()) drag();
  EXPECT_LT(resizes, 30) << "the key showed only after the drag: " << terminal.shown();
  ASSERT_TRUE(terminal.wait_for("\x1b[6n", 2)) << terminal.shown();
  // Asked once more, when the resizes had stopped for a while.
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(terminal.shows_now("\x1b[6n"));
  EXPECT_EQ(terminal.count("\x1b[6n"), 2) << terminal.shown();
  EXPECT_LT(terminal.shown_after("\x1b[5n").find('c'), terminal.shown_after("\x1b[5n").find("\x1b[6n"))
      << "the first question before the key, the second after it: " << terminal.shown();
  terminal.type("\r\r");
  terminal.wait_end();
  EXPECT_TRUE(shows(terminal.shown(), "Error: File 'abc.pf' not found!"));
}

// The terminal's reply to the question after a resize comes 600 ms late,
// as over a slow link, and the answer's Enter before it: the program takes
// the reply before it ends, and none of it is left for the shell, which
// keeps the terminal open after the program.
TEST(Console, ALateReplyIsNotLeftForTheShell) {
  const ScratchFolder folder;
  Terminal terminal(kFontpack, folder, {.columns = 40, .rows = 10, .under_leader = true});
  ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
  terminal.type("font\r");
  ASSERT_TRUE(terminal.wait_for("Enter FNT file name: "));
  terminal.type("ab");
  ASSERT_TRUE(terminal.wait_for("ab"));
  terminal.resize(20, 10);
  ASSERT_TRUE(terminal.wait_for("\x1b[6n")) << terminal.shown();
  terminal.type("\r");
  std::this_thread::sleep_for(600ms);
  terminal.type("\x1b[3;5R\x1b[0n");
  const int status = terminal.wait_end();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << described(status) << terminal.shown();
  EXPECT_EQ(terminal.left_for_the_shell(), 0);
  EXPECT_TRUE(terminal.settings_restored());
}

// Only the reply to the newest question says where the cursor is: a late
// reply to an older one, a resize before the reply came, and a key that
// sends what a reply does change nothing. 50 characters on two rows of 40
// columns: at 20 columns the reply row 7, column 16 says the line was
// wrapped again, its first row three up; back at 40 from 20, row 5,
// column 36 says the same.
TEST(Console, OnlyTheNewestQuestionsReplyIsFollowed) {
  struct ReplyCase {
    std::string name;
    unsigned short first_width;             // the first resize's
    std::function<void(Terminal&)> before;  // from the first question on, up to the newest
    int questions;                          // asked by the time of the reply
    std::string reply;                      // the newest question's
  };
  const ReplyCase cases[] = {
      {"Ctrl+F3 as xterm sends it, typed during the wait", 20,
       [](Terminal& terminal) { terminal.type("\x1b[1;5R"); }, 1, "\x1b[7;16R\x1b[0n"},
      {"a resize during the wait, the first reply after it", 25,
       [](Terminal& terminal) {
         terminal.resize(20, 10);
         terminal.type("\x1b[5;3R\x1b[0n");
       },
       2, "\x1b[7;16R\x1b[0n"},
      {"the reply to an earlier question, late, before the next question", 20,
       [](Terminal& terminal) {
         std::this_thread::sleep_for(1300ms);  // past the first question's wait
         terminal.type("\x1b[2;1R\x1b[0n");
         std::this_thread::sleep_for(100ms);
         terminal.resize(40, 10);
       },
       2, "\x1b[5;36R\x1b[0n"},
  };
  const std::string prompt = "Enter PF font file name: ";
  const std::string answer(50, 'a');
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFolder folder;
    Terminal terminal(kFontpack, folder, {.columns = 40, .rows = 10});
    ASSERT_NO_FATAL_FAILURE(type_then_resize(terminal, prompt, answer, c.first_width));
    c.before(terminal);
    ASSERT_TRUE(terminal.wait_for("\x1b[6n", c.questions)) << terminal.shown();
    terminal.type(c.reply);
    const std::string drawn = prompt + answer + "\x1b[K";
    ASSERT_TRUE(terminal.wait_for(drawn, terminal.count(drawn) + 1)) << terminal.shown();
    std::string after = terminal.shown_after("\x1b[6n", c.questions);
    if (after.starts_with("\x1b[5n")) after.erase(0, 4);  // the question's second half
    EXPECT_TRUE(after.starts_with("\x1b[4H" + drawn)) << terminal.shown();
    terminal.type("\r\r");
    terminal.wait_end();
    EXPECT_TRUE(shows(terminal.shown(), "Error: File '" + answer + ".pf' not found!"));
  }
}

// A terminal that answers the question where the cursor is and leaves
// the one for its status unanswered: the first resize is followed once
// the reply's wait is over, and from then on each resize at once, from its
// cursor position report alone, drawn before the program waits again. 50
// characters on two rows of 40 columns: at 20 columns row 7, column 16
// says the line was wrapped again, its first row three up; back at 40,
// row 5, column 36 says the same.
TEST(Console, ATerminalThatLeavesTheStatusUnansweredIsFollowedAtOnce) {
  const ScratchFolder folder;
  Terminal terminal(kFontpack, folder, {.columns = 40, .rows = 10});
  const std::string prompt = "Enter PF font file name: ";
  const std::string answer(50, 'a');
  const std::string drawn = prompt + answer + "\x1b[K";
  ASSERT_NO_FATAL_FAILURE(type_then_resize(terminal, prompt, answer, 20));
  terminal.type("\x1b[7;16R");
  ASSERT_TRUE(terminal.wait_for("\x1b[4H" + drawn)) << terminal.shown();
  for (const auto& [width, reply] : {std::pair<unsigned short, std::string>{40, "\x1b[5;36R"}, {20, "\x1b[7;16R"}}) {
    SCOPED_TRACE(width);
    const int questions = terminal.count("\x1b[6n");
    terminal.resize(width, 10);
    ASSERT_TRUE(terminal.wait_for("\x1b[6n", questions + 1)) << terminal.shown();
    const int drawings = terminal.count(drawn);
    ASSERT_TRUE(terminal.type_then_wait_taken(reply)) << terminal.shown();
    EXPECT_EQ(terminal.count(drawn), drawings + 1) << "not drawn once the reply was read: " << terminal.shown();
    EXPECT_TRUE(terminal.shown_after("\x1b[6n", questions + 1).starts_with("\x1b[5n\x1b[4H" + drawn))
        << terminal.shown();
  }
  terminal.type("\r\r");
  terminal.wait_end();
  EXPECT_TRUE(shows(terminal.shown(), "Error: File '" + answer + ".pf' not found!"));
}

// An interactive shell on a terminal of its own, with job control, in
// `folder`.
TerminalOptions interactive_shell() {
  return {.columns = 40, .rows = 10, .command = {"/bin/bash", "--norc", "--noprofile", "-i"}, .environment = {"PS1=$ "}};
}

// Ctrl-C ends the program and Ctrl-Z stops it while the reply to a
// question is awaited, at once, not once the wait is over (a second). The
// stop is a shell's job's, run from an interactive shell: a program whose
// process group no shell controls is not stopped by Ctrl-Z.
TEST(Console, SignalsActAtOnceWhileAReplyIsAwaited) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "Ctrl-Z" : "Ctrl-C");
#ifdef FONTCONV_EMULATOR
    if (stop) GTEST_SKIP() << "the shell would start the program without the emulator";
#endif
    const ScratchFolder folder;
    Terminal terminal(kFontpack, folder, stop ? interactive_shell() : TerminalOptions{.columns = 40, .rows = 10});
    if (stop) {
      ASSERT_TRUE(terminal.wait_for("$ ")) << terminal.shown();
      terminal.type(std::string(kFontpack) + "\r");
    }
    ASSERT_NO_FATAL_FAILURE(type_then_resize(terminal, "Enter PF font file name: ", "ab", 20));
    const auto typed = std::chrono::steady_clock::now();
    if (!stop) {
      terminal.type("\x03");
      const int status = terminal.wait_end();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << described(status);
      EXPECT_LT(std::chrono::steady_clock::now() - typed, 700ms);
      EXPECT_TRUE(terminal.settings_restored());
      continue;
    }
    terminal.type("\x1a");
    ASSERT_TRUE(terminal.wait_for("Stopped")) << terminal.shown();
    EXPECT_LT(std::chrono::steady_clock::now() - typed, 700ms);
    terminal.type("fg\r");
    ASSERT_TRUE(terminal.wait_for("\x1b[6n", 2)) << terminal.shown();
    // The reply to the question before the stop, never sent, is not
    // waited for: the reply after fg is followed, a column past the row's
    // start, from a fresh row.
    terminal.type("\x1b[3;5R\x1b[0n\r\r");
    ASSERT_TRUE(terminal.wait_for("Error: File 'ab.pf' not found!")) << terminal.shown();
    EXPECT_TRUE(terminal.shown_after("\x1b[6n", 2).starts_with("\x1b[5n\r\n")) << terminal.shown();
    // The continue that ended the program's own stop is taken with it: the
    // cursor is asked once after fg.
    EXPECT_EQ(terminal.count("\x1b[6n"), 2) << terminal.shown();
    terminal.type("exit\r");
    terminal.wait_end();
  }
}

// `kill %1` ends the program stopped by Ctrl-Z at once, by its SIGTERM,
// as the shell's SIGCONT after it lets the signal through: the program
// does not take the terminal's modes again from the background first.
TEST(Console, KillEndsAStoppedProgram) {
#ifdef FONTCONV_EMULATOR
  GTEST_SKIP() << "the shell would start the program without the emulator";
#else
  const ScratchFolder folder;
  Terminal shell(kFontpack, folder, interactive_shell());
  ASSERT_TRUE(shell.wait_for("$ ")) << shell.shown();
  shell.type(std::string(kFontpack) + "\r");
  ASSERT_TRUE(shell.wait_for("Enter PF font file name: ")) << shell.shown();
  shell.type("ab");
  ASSERT_TRUE(shell.wait_for("ab")) << shell.shown();
  shell.type("\x1a");
  ASSERT_TRUE(shell.wait_for("Stopped")) << shell.shown();
  shell.type("kill %1; sleep 0.3\r");
  ASSERT_TRUE(shell.wait_for("Terminated")) << shell.shown();
  shell.type("exit\r");
  shell.wait_end();
  EXPECT_TRUE(shell.settings_restored());
#endif
}

// Ctrl-Z stops a program that a script started, run from an interactive
// shell, and one fg continues it editing, every time: the shell takes the
// terminal back as soon as the script stops, maybe before the program has
// put the terminal's mode back (and surely, with the change of mode held
// up).
TEST(Console, AStopUnderAScriptGoesOnAfterOneFg) {
#ifdef FONTCONV_EMULATOR
  GTEST_SKIP() << "the script would start the program without the emulator";
#else
  const ScratchFolder folder;
  std::string held_up;
#ifdef LATE_LINE_MODE_PATH
  held_up = preload_entry(LATE_LINE_MODE_PATH) + " ";
#endif
  folder.write("r", "#!/bin/sh\n" + held_up + kFontpack + "\necho EXIT=$?\n");
  ASSERT_EQ(::chmod(folder.file("r").c_str(), 0755), 0);
  TerminalOptions options = interactive_shell();
  options.columns = 80;
  Terminal shell(kFontpack, folder, options);
  const std::string prompt = "Enter PF font file name: ";
  // Types the keys and waits until the text shows once more.
  const auto type_then = [&shell](std::string_view keys, const std::string& text) {
    const int before = shell.count(text);
    shell.type(keys);
    return shell.wait_for(text, before + 1);
  };
  for (int run = 1; run <= 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_TRUE(type_then("./r\r", prompt)) << shell.shown();
    ASSERT_TRUE(type_then("abcdef", "abcdef")) << shell.shown();
    ASSERT_TRUE(type_then("\x1a", "Stopped")) << shell.shown();
    std::this_thread::sleep_for(200ms);
    // Continued, the program draws its answer again and takes keys.
    ASSERT_TRUE(type_then("fg\r", prompt + "abcdef")) << shell.shown();
    ASSERT_TRUE(type_then("\r", "Enter FNT file name: ")) << shell.shown();
    ASSERT_TRUE(type_then("\r", "EXIT=1")) << shell.shown();
  }
  shell.type("exit\r");
  shell.wait_end();
#endif
}

// A hang-up ends the run by SIGHUP every time, whichever the program
// notices first, the signal or the end of the terminal's input, also with
// the machine busy.
TEST(Console, AHangUpUnderLoadEndsByTheSignalEveryTime) {
  std::atomic<bool> busy = true;
  std::vector<std::thread> loops;
  const unsigned processors = std::max(4u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < 2 * processors; ++i) {
    loops.emplace_back([&busy] {
      // At the lowest priority: the load shuffles the program's timing
      // without starving the tests that run beside this one.
      ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
      while (busy.load(std::memory_order_relaxed)) {
      }
    });
  }
#ifdef FONTCONV_EMULATOR
  constexpr int kRuns = 20;  // each start of the emulator takes long
#else
  constexpr int kRuns = 200;
#endif
  int other_ends = 0;
  std::string first_other;
  for (int run = 0; run < kRuns; ++run) {
    const ScratchFolder folder;
    Terminal terminal(kFontpack, folder);
    if (!terminal.wait_for("Enter PF font file name: ")) {
      ++other_ends;
      continue;
    }
    terminal.hang_up();
    const int status = terminal.wait_end();
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP)) {
      if (other_ends++ == 0) first_other = described(status);
    }
  }
  busy = false;
  for (std::thread& loop : loops) loop.join();
  EXPECT_EQ(other_ends, 0) << "the first " << first_other << ", expected to end by SIGHUP";
}

// Every signal that ends the program by a fault, and abort, as an
// uncaught exception ends it, puts the terminal's modes back first.
TEST(Console, AFaultRestoresTheTerminal) {
  // No core dump is written.
  rlimit no_core{0, 0};
  rlimit before{};
  ::getrlimit(RLIMIT_CORE, &before);
  ::setrlimit(RLIMIT_CORE, &no_core);
  for (const int signal_number : {SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSEGV, SIGSYS, SIGTRAP}) {
    SCOPED_TRACE(::strsignal(signal_number));
#ifdef FONTCONV_SANITIZE
    // The sanitizers' runtime reports these itself, and exits.
    if (signal_number == SIGBUS || signal_number == SIGFPE || signal_number == SIGSEGV) continue;
#endif
    const ScratchFolder folder;
    Terminal terminal(kFontpack, folder);
    ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
    terminal.type("half");
    ASSERT_TRUE(terminal.wait_for("half"));
    terminal.signal(signal_number);
    const int status = terminal.wait_end();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << described(status);
    EXPECT_TRUE(terminal.settings_restored());
  }
  ::setrlimit(RLIMIT_CORE, &before);
}

// A signal that ends the program when a shell has taken the terminal back
// from it, as from a job under a script stopped by Ctrl-Z: the program
// puts the terminal's modes back from the background, where no SIGTTOU
// stops it, and ends by the signal.
TEST(Console, AnEndInTheBackgroundRestoresTheTerminal) {
  const ScratchFolder folder;
  Terminal terminal(kFontpack, folder, {.under_leader = true, .own_group = true});
  ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
  terminal.type("ab");
  ASSERT_TRUE(terminal.wait_for("ab"));
  const pid_t program = terminal.foreground();
  ASSERT_TRUE(terminal.take_terminal_back());
  ::kill(program, SIGTERM);
  const int status = terminal.wait_end();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << described(status);
  EXPECT_TRUE(terminal.settings_restored());
}

// Lines pasted at a terminal beyond the program's answers are the shell's:
// the program reads no byte past the Enter that ends its last answer.
TEST(Console, KeysAfterTheLastAnswerAreLeftForTheShell) {
  const ScratchFolder folder;
  Terminal terminal(kFontpack, folder, {.under_leader = true});
  ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
  terminal.type("font\r\rls\r");
  const int status = terminal.wait_end();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << described(status) << terminal.shown();
  EXPECT_TRUE(shows(terminal.shown(), "Error: File 'font.pf' not found!"));
  EXPECT_EQ(terminal.left_for_the_shell(), 3) << "the shell's line";
  EXPECT_TRUE(terminal.settings_restored());
}

// A terminal that never replies: no question holds back the keys typed
// right after the prompt.
TEST(Console, KeysShowAtOnceAtATerminalThatNeverReplies) {
  const ScratchFolder folder;
  Terminal terminal(kFontpack, folder);
  ASSERT_TRUE(terminal.wait_for("Enter PF font file name: "));
  std::this_thread::sleep_for(30ms);
  const auto typed = std::chrono::steady_clock::now();
  terminal.type("x");
  ASSERT_TRUE(terminal.wait_for("name: \x1b[Kx"));
  EXPECT_LT(std::chrono::steady_clock::now() - typed, 150ms);
  EXPECT_EQ(terminal.shown().find("\x1b[6n"), std::string::npos) << terminal.shown();
  terminal.type("\r\r");
  terminal.wait_end();
}

// Neither program reads its environment: under a getenv that ends the
// program at any call, both run to their end, at a terminal resized while
// an answer is edited and with piped answers.
TEST(Console, NoProgramReadsItsEnvironment) {
#ifdef NO_GETENV_PATH
  const std::string preload = preload_entry(NO_GETENV_PATH);
  for (const char* program : {kFontpack, kFontunpack}) {
    SCOPED_TRACE(program);
    const ScratchFolder folder;
    Terminal terminal(program, folder, {.environment = {preload}});
    ASSERT_TRUE(terminal.wait_for("name: ")) << terminal.shown();
    terminal.type("abc");
    ASSERT_TRUE(terminal.wait_for("abc"));
    terminal.resize(10, 5);
    terminal.type("\r\r");
    const int status = terminal.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << terminal.shown();
    EXPECT_EQ(terminal.shown().find("getenv"), std::string::npos) << terminal.shown();

    const RunResult piped = run_piped(program, folder, "abc\n\n", {.preload = NO_GETENV_PATH});
    EXPECT_EQ(piped.status, 1) << piped.output;
    EXPECT_TRUE(shows(piped.output, "not found"));
  }
#else
  GTEST_SKIP() << "built with the sanitizers, whose runtime must be loaded first: no getenv is interposed";
#endif
}

}  // namespace
}  // namespace testing_support
