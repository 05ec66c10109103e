// Runs the built programs in scratch folders and looks at what they leave.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <string_view>
#include <thread>

namespace testing_support {

inline constexpr const char* kFontpack = FONTPACK_PATH;
inline constexpr const char* kFontunpack = FONTUNPACK_PATH;

// A new empty folder, removed with everything in it when dropped.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  void write(std::string_view name, std::string_view bytes) const;
  void symlink(std::string_view name, std::string_view target) const;
  void hard_link(std::string_view name, std::string_view existing) const;
  void make_folder(std::string_view name) const;
  void make_fifo(std::string_view name) const;

  // Every entry by name: a file's bytes, "-> target" for a link, "<dir>"
  // for a folder, "<fifo>" for a FIFO; a folder's entries follow it as
  // "folder/name".
  std::map<std::string, std::string> entries() const;

 private:
  std::string path_;
};

// Writes the bytes into a FIFO once a reader opens it, on a thread of its
// own; gives up when dropped before a reader came.
class FifoWriter {
 public:
  FifoWriter(std::string path, std::string bytes);
  ~FifoWriter();
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Reads a FIFO to its end once a writer opens it, on a thread of its own;
// gives up when dropped before the end came.
class FifoReader {
 public:
  explicit FifoReader(std::string path);
  ~FifoReader();
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // What was read, once the writers have gone.
  std::string bytes();

 private:
  std::string path_;
  std::atomic<bool> done_{false};
  std::string bytes_;
  std::thread thread_;
};

struct RunOptions {
  bool closed_output = false;       // standard output a pipe whose reader has gone
  long file_size_limit = -1;        // RLIMIT_FSIZE in bytes, -1 for none
  const char* input_path = nullptr;  // standard input from this file instead of the answers (relative: in the folder)
  // A second program run after the first on the same standard input and
  // output, as `{ first; second; }` does; the status is the second's.
  const char* then = nullptr;
  bool nonblocking_input = false;    // standard input's pipe set O_NONBLOCK
  // Standard output a pipe of 4 KiB set O_NONBLOCK, read only after this
  // many milliseconds (POSIX only).
  int nonblocking_output_delay_ms = -1;
  int answers_delay_ms = 0;          // the answers are written this long after the start
  const char* preload = nullptr;     // a library the program is started with, as LD_PRELOAD
  const char* setting = nullptr;     // an environment entry NAME=VALUE for that library
  // Standard output into this file of the folder, made or emptied, in
  // place of the pipe the transcript is read from.
  const char* output_path = nullptr;
  // On Windows: the answers from a named pipe whose server disconnects it
  // once they are read, as the usual pipe servers do.
  bool disconnected_pipe = false;
};

struct RunResult {
  std::string output;  // standard output
  int status = -1;     // exit status, or -1 when ended by a signal or stopped for taking too long
};

// Runs the program in `folder` with `input` as standard input, a pipe. The
// program starts with every signal's default disposition and none blocked,
// whatever the test runner has set; one that runs for more than 20 seconds
// is ended.
RunResult run_piped(const char* program, const ScratchFolder& folder, std::string_view input,
                    const RunOptions& options = {});

// In a child before exec: every signal to its default and unblocked.
void reset_signals();

// In a child: starts the built program with no arguments and the given
// environment, through the emulator that runs programs built for another
// processor where one is configured.
[[noreturn]] void exec_program(const char* program, char* const* environment);

// The environment entry that has a started program preload `library`.
std::string preload_entry(const char* library);

std::string read_file(const std::string& path);

}  // namespace testing_support
