// The runner on Windows: scratch folders through std::filesystem, the
// programs started with CreateProcessW and pipes for standard input and
// output. Names are UTF-8, as the programs take them.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "tests/program_runner.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// Going through u8string makes the path read the bytes as UTF-8; from a plain char string Windows
// would take them in the active code page.
fs::path native(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::wstring wide(std::string_view utf8_text) { return native(utf8_text).wstring(); }

// Reads GetLastError, so it has to come straight after the call it judges.
void check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": " + std::to_string(::GetLastError()));
}

}  // namespace

std::string read_file(const std::string& path) {
  std::ifstream in(native(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

ScratchFolder::ScratchFolder() {
  static unsigned counter = 0;
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    const fs::path candidate = base / ("fontconv-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                       std::to_string(counter++));
    // create_directory returns false when the folder already exists, and the loop then tries the
    // next number: for process 42, fontconv-test-42-0 and then fontconv-test-42-1. Other failures
    // throw.
    if (fs::create_directory(candidate)) {
      path_ = utf8(candidate);
      return;
    }
  }
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The overload with an error code is used because a destructor must not throw; a folder that
  // cannot be removed stays behind.
  fs::remove_all(native(path_), ignored);
}

void ScratchFolder::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(native(file(name)), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  check(static_cast<bool>(out), "write " + std::string(name));
}

void ScratchFolder::symlink(std::string_view name, std::string_view target) const {
  fs::create_symlink(native(target), native(file(name)));
}

void ScratchFolder::hard_link(std::string_view name, std::string_view existing) const {
  fs::create_hard_link(native(file(existing)), native(file(name)));
}

void ScratchFolder::make_folder(std::string_view name) const { fs::create_directory(native(file(name))); }

void ScratchFolder::make_fifo(std::string_view) const { throw std::runtime_error("Windows has no FIFOs"); }

std::map<std::string, std::string> ScratchFolder::entries() const {
  std::map<std::string, std::string> result;
  const fs::path top = native(path_);
  for (auto entry = fs::recursive_directory_iterator(top); entry != fs::recursive_directory_iterator(); ++entry) {
    // The generic form has forward slashes, so the keys read "folder/name" as they do on POSIX.
    const std::u8string relative = entry->path().lexically_relative(top).generic_u8string();
    const std::string name(relative.begin(), relative.end());
    // Asked first because is_directory follows links, and a link to a folder would otherwise be
    // listed as "<dir>".
    if (entry->is_symlink()) {
      result[name] = "-> " + utf8(fs::read_symlink(entry->path()));
      entry.disable_recursion_pending();
    } else if (entry->is_directory()) {
      result[name] = "<dir>";
    } else {
      result[name] = read_file(file(name));
    }
  }
  return result;
}

// FIFOs are a POSIX edge: no case here makes one.
FifoWriter::FifoWriter(std::string, std::string) {}
// The constructor starts no thread, so thread_ is empty here, and joining an empty thread would
// throw.
FifoWriter::~FifoWriter() {
  if (thread_.joinable()) thread_.join();
}
FifoReader::FifoReader(std::string) {}
FifoReader::~FifoReader() = default;
std::string FifoReader::bytes() { return bytes_; }

RunResult run_piped(const char* program, const ScratchFolder& folder, std::string_view input,
                    const RunOptions& options) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE input_read = nullptr;
  HANDLE input_write = nullptr;
  HANDLE output_read = nullptr;
  HANDLE output_write = nullptr;
  if (options.disconnected_pipe) {
    static int pipes = 0;
    const std::wstring name = L"\\\\.\\pipe\\fontconv-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(++pipes);
    // The parent is the server and can only write; the program gets the client end opened below.
    // The null security attributes keep the server end from being inherited.
    input_write = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                     nullptr);
    check(input_write != INVALID_HANDLE_VALUE, "CreateNamedPipeW");
    input_read = ::CreateFileW(name.c_str(), GENERIC_READ, 0, &inheritable, OPEN_EXISTING, 0, nullptr);
    check(input_read != INVALID_HANDLE_VALUE, "CreateFileW on the pipe");
  } else {
    check(::CreatePipe(&input_read, &input_write, &inheritable, 0) != 0, "CreatePipe");
  }
  // CreatePipe makes both ends inheritable, so the parent's two ends lose that mark next. A
  // program that inherited input_write would hold its own input open and never see it end.
  check(::CreatePipe(&output_read, &output_write, &inheritable, 0) != 0, "CreatePipe");
  ::SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
  if (options.closed_output) {
    ::CloseHandle(output_read);
    // The null marks the end as closed, and the reading loop further down is skipped. With no
    // reader left, what the program writes to the pipe fails.
    output_read = nullptr;
  }
  // STARTF_USESTDHANDLES sets all three standard handles, so standard error needs one too; what is
  // written there is thrown away.
  HANDLE nowhere = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                 OPEN_EXISTING, 0, nullptr);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  // A file of the folder as a standard handle, when one is asked for.
  const auto open_in_folder = [&](const char* name, DWORD access, DWORD disposition) -> HANDLE {
    // A null result means that no file was asked for, and the caller falls back to the pipe. A
    // failed open gives INVALID_HANDLE_VALUE instead, which check turns into an exception.
    if (name == nullptr) return nullptr;
    const HANDLE opened = ::CreateFileW(wide(folder.path() + "/" + name).c_str(), access,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                                        disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    check(opened != INVALID_HANDLE_VALUE, std::string("CreateFileW on ") + name);
    return opened;
  };
  const HANDLE input_file = open_in_folder(options.input_path, GENERIC_READ, OPEN_EXISTING);
  startup.hStdInput = input_file != nullptr ? input_file : input_read;
  // CREATE_ALWAYS makes the file or empties one that is there.
  const HANDLE output_file = open_in_folder(options.output_path, GENERIC_WRITE, CREATE_ALWAYS);
  startup.hStdOutput = output_file != nullptr ? output_file : output_write;
  startup.hStdError = nowhere;
  const std::wstring folder_path = wide(folder.path());
  // Starts a program with the scratch folder as its current folder and the handles in startup; the
  // caller has to close both handles of the result.
  const auto start = [&](const char* started_program) {
    PROCESS_INFORMATION started_process{};
    const std::wstring application = wide(started_program);
    // The quotes keep a path with spaces together as one argument. The string is not const because
    // CreateProcessW may write into its command line.
    std::wstring command_line = L"\"" + application + L"\"";
    // wine now and then fails a start with an internal error; a second try
    // goes through.
    bool started = false;
    // Up to five tries with 100 ms after each failed one, so a start that never works costs about
    // half a second.
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
      started = ::CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 folder_path.c_str(), &startup, &started_process) != 0;
      if (!started) ::Sleep(100);
    }
    check(started, "CreateProcessW");
    return started_process;
  };
  PROCESS_INFORMATION process = start(program);
  if (options.then != nullptr) {
    // The first program's answers are all there: the second starts once it
    // has ended, on the same handles, as cmd's ( first & second ) does.
    if (input_file == nullptr) {
      // Written here and not from the feeder, so that both programs find the answers in the pipe.
      // WriteFile waits while the pipe is full, so the input has to fit into what the pipe holds
      // and the first program reads.
      std::string_view rest = input;
      while (!rest.empty()) {
        DWORD written = 0;
        if (::WriteFile(input_write, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) == 0) break;
        rest.remove_prefix(written);
      }
      // Leaves the feeder nothing to write, and the null handle below tells it that the pipe is
      // already closed.
      input = {};
      ::CloseHandle(input_write);
      input_write = nullptr;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    process = start(options.then);
  }
  ::CloseHandle(input_read);
  // The parent's copies of the program's handles go once the last program has started. ReadFile
  // reports the end of the output only when no write handle is left, the parent's own included.
  if (input_file != nullptr) ::CloseHandle(input_file);
  ::CloseHandle(output_write);
  if (output_file != nullptr) ::CloseHandle(output_file);
  ::CloseHandle(nowhere);
  ::CloseHandle(process.hThread);

  // The answers go in from a thread of their own: a long one may fill the
  // pipe while the program's echo fills the other.
  std::thread feeder([input_write, bytes = std::string(input), disconnect = options.disconnected_pipe] {
    std::string_view rest = bytes;
    while (!rest.empty()) {
      DWORD written = 0;
      // Fails once the read end has gone, as when the program ends early or takes its input from a
      // file, and the remaining answers are dropped.
      if (::WriteFile(input_write, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) == 0) break;
      rest.remove_prefix(written);
    }
    if (input_write == nullptr) return;
    if (disconnect) {
      // Once the program has read them all, the server lets the pipe go.
      ::FlushFileBuffers(input_write);
      ::DisconnectNamedPipe(input_write);
    }
    ::CloseHandle(input_write);
  });

  RunResult result;
  if (output_read != nullptr) {
    char buffer[4096];
    DWORD got = 0;
    // Reading comes before the wait for the process, since a program held up by a full pipe would
    // not end. When the output goes to a file, the pipe has no writer and the loop stops at once.
    while (::ReadFile(output_read, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
      result.output.append(buffer, got);
    }
    ::CloseHandle(output_read);
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  // With the program gone its read end is closed too, so a feeder still waiting in WriteFile gets
  // an error and can be joined.
  feeder.join();
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  // Exit codes are unsigned, so a large one turns negative: 0xC0000005, an access violation,
  // becomes -1073741819.
  result.status = static_cast<int>(status);
  return result;
}

}  // namespace testing_support
