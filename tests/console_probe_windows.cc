// Runs a program in this console, with the probe's standard handles, and
// reports on the console itself the console's modes and code pages before
// and after it, and how it ended: the wine console test uses it to see that
// the program puts back all it changes, Ctrl-C included, whether or not its
// standard output is redirected.
//
//   console_probe.exe PROGRAM
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Ctrl-C is the program's to act on; the probe waits on.
BOOL WINAPI ignore(DWORD) { return TRUE; }

HANDLE console(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

std::string state() {
  DWORD input = 0;
  DWORD output = 0;
  ::GetConsoleMode(console(L"CONIN$"), &input);
  ::GetConsoleMode(console(L"CONOUT$"), &output);
  char text[128];
  std::snprintf(text, sizeof text, "input mode %lx, output mode %lx, code pages %u and %u", input, output,
                ::GetConsoleCP(), ::GetConsoleOutputCP());
  return text;
}

void say(const std::string& line) {
  const std::string text = line + "\r\n";
  DWORD written = 0;
  ::WriteFile(console(L"CONOUT$"), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  ::SetConsoleCtrlHandler(ignore, TRUE);
  const std::string before = state();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    ::SetHandleInformation(::GetStdHandle(which), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::wstring command_line = L"\"" + std::wstring(argv[1]) + L"\"";
  if (::CreateProcessW(argv[1], command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process) == 0) {
    return 3;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(process.hProcess, &status);
  const std::string after = state();
  char ended[64];
  std::snprintf(ended, sizeof ended, "probe: status %lx", status);
  say(ended);
  say(before == after ? "probe: console as it was" : "probe: console changed: " + before + " -> " + after);
  return 0;
}
