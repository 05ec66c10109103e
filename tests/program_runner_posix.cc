/*
 * Starts a program in a scratch folder with fork and execve, feeds it answers through a pipe, and
 * collects its output and exit status under a 20-second deadline. Failed setup calls in the test
 * process are mostly thrown through check(), while the forked child leaves with status 127
 * instead, so that it never runs on into the test's own code. The FIFO helpers work beside such a
 * run on threads of their own, which their destructors join. Listing a folder and removing it both
 * look at entries with lstat, so a link is handled as a link and not followed.
 */
#include "tests/program_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

extern "C" char** environ;

namespace testing_support {
namespace {

// errno is read here, so the call being checked must be the last one before it.
void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": " + std::to_string(errno));
}

void remove_tree(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return;
  if (S_ISDIR(status.st_mode)) {
    if (DIR* dir = ::opendir(path.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") remove_tree(path + "/" + name);
      }
      ::closedir(dir);
    }
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

// Writes the bytes until the reader goes away, then closes.
void write_and_close(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // With SIGPIPE ignored, as run_piped sets it, a reader that has gone shows here as a failed
    // write; otherwise the signal would end the test process.
    if (written <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  ::close(fd);
}

}  // namespace

void exec_program(const char* program, char* const* environment) {
  std::vector<std::string> words;
#ifdef FONTCONV_EMULATOR
  // The emulator's command, its words apart.
  std::istringstream emulator(FONTCONV_EMULATOR);
  for (std::string word; emulator >> word;) words.push_back(word);
#endif
  words.emplace_back(program);
  // The pointers are taken only once words is complete, since a further push_back could move the
  // strings. An emulator command of two words gives those two, then the program, then the closing
  // null.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execve(argv[0], argv.data(), environment);
  ::_exit(127);
}

std::string preload_entry(const char* library) {
#ifdef FONTCONV_EMULATOR
  // qemu-user sets it for the program it runs, not for itself.
  return std::string("QEMU_SET_ENV=LD_PRELOAD=") + library;
#else
  return std::string("LD_PRELOAD=") + library;
#endif
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

ScratchFolder::ScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/fontconv-test-XXXXXX";
  check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() { remove_tree(path_); }

void ScratchFolder::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  check(static_cast<bool>(out), "write " + std::string(name));
}

void ScratchFolder::symlink(std::string_view name, std::string_view target) const {
  check(::symlink(std::string(target).c_str(), file(name).c_str()) == 0, "symlink");
}

void ScratchFolder::hard_link(std::string_view name, std::string_view existing) const {
  check(::link(file(existing).c_str(), file(name).c_str()) == 0, "link");
}

void ScratchFolder::make_folder(std::string_view name) const {
  check(::mkdir(file(name).c_str(), 0755) == 0, "mkdir");
}

void ScratchFolder::make_fifo(std::string_view name) const {
  check(::mkfifo(file(name).c_str(), 0644) == 0, "mkfifo");
}

FifoWriter::FifoWriter(std::string path, std::string bytes)
    : thread_([this, path = std::move(path), bytes = std::move(bytes)] {
        // Opening without waiting fails until a reader is there.
        int fd = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
          fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          if (fd >= 0) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Without a reader nothing is written. With one, the flags are cleared next so that a
        // write waits on a full pipe; left non-blocking, it would fail with EAGAIN and
        // write_and_close would stop early.
        if (fd < 0) return;
        ::fcntl(fd, F_SETFL, 0);
        write_and_close(fd, bytes);
      }) {}

// stop_ ends only the wait for a reader; once one has opened the FIFO, join waits until the bytes
// are written or the reader has gone.
FifoWriter::~FifoWriter() {
  stop_ = true;
  thread_.join();
}

// Ignored signals and the blocked mask pass through exec, so without this the program would start
// with SIGPIPE ignored, as run_piped sets it. SIGKILL and SIGSTOP cannot be changed; their calls
// fail and are passed over.
void reset_signals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) ::sigaction(signal_number, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

namespace {

void list_entries(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>& result) {
  DIR* dir = ::opendir(folder.c_str());
  check(dir != nullptr, "opendir");
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat status {};
    ::lstat(path.c_str(), &status);
    if (S_ISLNK(status.st_mode)) {
      std::vector<char> target(4096);
      const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
      result[prefix + name] = "-> " + std::string(target.data(), static_cast<std::size_t>(length));
    } else if (S_ISDIR(status.st_mode)) {
      result[prefix + name] = "<dir>";
      list_entries(path, prefix + name + "/", result);
    } else if (S_ISFIFO(status.st_mode)) {
      // Not read, since opening it would wait for a writer.
      result[prefix + name] = "<fifo>";
    } else {
      result[prefix + name] = read_file(path);
    }
  }
  ::closedir(dir);
}

}  // namespace

std::map<std::string, std::string> ScratchFolder::entries() const {
  std::map<std::string, std::string> result;
  list_entries(path_, "", result);
  return result;
}

FifoReader::FifoReader(std::string path)
    : path_(std::move(path)), thread_([this] {
        // As a reader such as cat does: waits for a writer, reads to the
        // end, closes.
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        char buffer[4096];
        for (;;) {
          const ssize_t got = ::read(fd, buffer, sizeof buffer);
          if (got < 0 && errno == EINTR) continue;
          if (got <= 0) break;
          bytes_.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(fd);
        done_ = true;
      }) {}

FifoReader::~FifoReader() { bytes(); }

std::string FifoReader::bytes() {
  if (!done_) {
    // A writer that comes and goes ends a reader still waiting for one.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Once this end closes and no other writer is left, the thread's read returns 0 and its loop
    // ends.
    if (fd >= 0) ::close(fd);
  }
  // After the join bytes_ is complete and needs no lock. A second call, as the destructor makes
  // after a test's own, skips it.
  if (thread_.joinable()) thread_.join();
  return bytes_;
}

RunResult run_piped(const char* program, const ScratchFolder& folder, std::string_view input,
                    const RunOptions& options) {
  ::signal(SIGPIPE, SIG_IGN);  // a child that ends early must not end the test
  // Index 0 is the reading end, 1 the writing end. After the fork each process must close the ends
  // it does not use: a writing end kept open in the parent would keep the output from ever ending,
  // and one kept in the child would do the same to its standard input.
  int to_child[2];
  int from_child[2];
  check(::pipe(to_child) == 0 && ::pipe(from_child) == 0, "pipe");
  if (options.closed_output) {
    ::close(from_child[0]);
    from_child[0] = -1;
  }
  if (options.nonblocking_input) {
    check(::fcntl(to_child[0], F_SETFL, ::fcntl(to_child[0], F_GETFL) | O_NONBLOCK) == 0, "fcntl");
  }
  if (options.nonblocking_output_delay_ms >= 0) {
    check(::fcntl(from_child[1], F_SETPIPE_SZ, 4096) >= 0, "F_SETPIPE_SZ");
    check(::fcntl(from_child[1], F_SETFL, ::fcntl(from_child[1], F_GETFL) | O_NONBLOCK) == 0, "fcntl");
  }
  std::string preload = options.preload != nullptr ? preload_entry(options.preload) : std::string();
  const pid_t pid = ::fork();
  check(pid >= 0, "fork");
  if (pid == 0) {
    reset_signals();
    if (::chdir(folder.path().c_str()) != 0) ::_exit(127);
    if (options.input_path != nullptr) {
      const int fd = ::open(options.input_path, O_RDONLY);
      if (fd < 0) ::_exit(127);
      ::dup2(fd, STDIN_FILENO);
    } else {
      ::dup2(to_child[0], STDIN_FILENO);
    }
    if (options.output_path != nullptr) {
      const int fd = ::open((folder.path() + "/" + options.output_path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0) ::_exit(127);
      ::dup2(fd, STDOUT_FILENO);
    } else {
      ::dup2(from_child[1], STDOUT_FILENO);
    }
    ::close(to_child[0]);
    ::close(to_child[1]);
    if (from_child[0] >= 0) ::close(from_child[0]);
    ::close(from_child[1]);
    // The limit survives exec. A write past it raises SIGXFSZ, which ends a program that leaves
    // the signal at its default; one that ignores it sees the write fail with EFBIG.
    if (options.file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    // putenv keeps the pointer and copies nothing, so both entries have to stay alive until execve
    // has read environ.
    if (options.preload != nullptr && ::putenv(preload.data()) != 0) ::_exit(127);
    if (options.setting != nullptr && ::putenv(const_cast<char*>(options.setting)) != 0) ::_exit(127);
    // The first program runs in a grandchild and is waited for, its status dropped. Both share one
    // open standard input, so the second goes on where the first stopped reading.
    if (options.then != nullptr) {
      const pid_t first = ::fork();
      if (first < 0) ::_exit(127);
      if (first == 0) exec_program(program, environ);
      int first_status = 0;
      while (::waitpid(first, &first_status, 0) < 0 && errno == EINTR) {
      }
      program = options.then;
    }
    exec_program(program, environ);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  // The answers go in from a thread of their own: a long one may fill the
  // pipe while the program's echo fills the other.
  std::thread feeder([fd = to_child[1], bytes = std::string(input), delay = options.answers_delay_ms] {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    write_and_close(fd, bytes);
  });

  RunResult result;
  if (options.nonblocking_output_delay_ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(options.nonblocking_output_delay_ms));
  }
  // Taken after the output delay, which therefore costs the program none of its 20 seconds.
  // Reading and waiting for the exit share this deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool timed_out = false;
  while (from_child[0] >= 0) {
    pollfd fd{from_child[0], POLLIN, 0};
    // Waking every 100 ms lets the deadline be checked even while the program prints nothing.
    const int ready = ::poll(&fd, 1, 100);
    if (std::chrono::steady_clock::now() > deadline) {
      timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(from_child[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  if (from_child[0] >= 0) ::close(from_child[0]);
  int status = 0;
  // Output can end before the program does, so its exit is waited for separately. A run killed for
  // its time is collected by the blocking waitpid below.
  while (!timed_out && ::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      timed_out = true;
      ::kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (timed_out) ::waitpid(pid, &status, 0);
  // Joined only after the program has ended: its reading end is then closed, so a feeder stuck on
  // a full pipe gets an error and finishes.
  feeder.join();
  result.status = !timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace testing_support
