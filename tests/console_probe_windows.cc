// Runs a program in this console, with the probe's standard handles, and
// reports on the console itself the console's modes and code pages before
// and after it, how it ended, and the characters of the keys it left in
// the console's input: the wine console test uses it to see that
// the program puts back all it changes, Ctrl-C included, whether or not its
// standard output is redirected. KEYS, when given, go into the console's
// input first as key events, as a keyboard makes them: a character after ^
// comes with left Ctrl and left Alt held, as Windows sends AltGr, and ~ is
// the Enter key.
//
// With --alone it instead presses Shift, Ctrl, Alt, the Windows key and the
// lock keys, each alone and let go, in the console of the running program
// whose file is NAME, a window that waits for a key: it ends with status 0
// once that program has read them all and still runs, else 1.
//
// With --width the console's buffer is made COLUMNS wide, wider than its
// window, before the program starts, and the line "probe: above the
// prompt" is shown first; once the program has ended, the buffer's rows
// down to the cursor's go into buffer.txt, each without its trailing
// spaces, for the test to see what was drawn where.
//
//   console_probe.exe [--width COLUMNS] PROGRAM [KEYS]
//   console_probe.exe --alone NAME
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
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

// Writes each key's press and release into the console's input.
void type_keys(const std::wstring& keys) {
  const HANDLE in = console(L"CONIN$");
  for (std::size_t i = 0; i < keys.size(); ++i) {
    DWORD state = 0;
    if (keys[i] == L'^' && i + 1 < keys.size()) {
      state = LEFT_CTRL_PRESSED | LEFT_ALT_PRESSED;
      ++i;
    }
    INPUT_RECORD records[2] = {};
    for (int half = 0; half < 2; ++half) {
      KEY_EVENT_RECORD& key = records[half].Event.KeyEvent;
      records[half].EventType = KEY_EVENT;
      key.bKeyDown = half == 0;
      key.wRepeatCount = 1;
      key.wVirtualKeyCode = keys[i] == L'~' ? VK_RETURN : 0;
      key.uChar.UnicodeChar = keys[i] == L'~' ? L'\r' : keys[i];
      key.dwControlKeyState = state;
    }
    DWORD written = 0;
    ::WriteConsoleInputW(in, records, 2, &written);
  }
}

// The characters of the key presses still in the console's input, as the
// shell after the program would read them.
std::string keys_left() {
  const HANDLE in = console(L"CONIN$");
  std::string left;
  DWORD count = 0;
  while (::GetNumberOfConsoleInputEvents(in, &count) != 0 && count > 0) {
    INPUT_RECORD record{};
    DWORD got = 0;
    if (::ReadConsoleInputW(in, &record, 1, &got) == 0 || got == 0) break;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (record.EventType == KEY_EVENT && key.bKeyDown && key.uChar.UnicodeChar >= L' ' && key.uChar.UnicodeChar < 0x7F) {
      left += static_cast<char>(key.uChar.UnicodeChar);
    }
  }
  return left;
}

// The running process whose file is `name`, or 0.
DWORD process_named(const wchar_t* name) {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD found = 0;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
    if (::_wcsicmp(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
  }
  ::CloseHandle(snapshot);
  return found;
}

int press_alone(const wchar_t* name) {
  const DWORD id = process_named(name);
  const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, id);
  if (id == 0 || process == nullptr || ::FreeConsole() == 0 || ::AttachConsole(id) == 0) return 1;
  const HANDLE in = console(L"CONIN$");
  const struct {
    WORD key;
    DWORD state;
  } keys[] = {
      {VK_SHIFT, SHIFT_PRESSED},
      {VK_CONTROL, LEFT_CTRL_PRESSED},
      {VK_CONTROL, RIGHT_CTRL_PRESSED | ENHANCED_KEY},
      {VK_MENU, LEFT_ALT_PRESSED},
      {VK_MENU, RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED | ENHANCED_KEY},
      {VK_LWIN, ENHANCED_KEY},
      {VK_CAPITAL, CAPSLOCK_ON},
      {VK_NUMLOCK, NUMLOCK_ON | ENHANCED_KEY},
      {VK_SCROLL, SCROLLLOCK_ON},
  };
  for (const auto& [key, state] : keys) {
    INPUT_RECORD records[2] = {};
    for (int half = 0; half < 2; ++half) {
      records[half].EventType = KEY_EVENT;
      records[half].Event.KeyEvent.bKeyDown = half == 0;
      records[half].Event.KeyEvent.wRepeatCount = 1;
      records[half].Event.KeyEvent.wVirtualKeyCode = key;
      records[half].Event.KeyEvent.dwControlKeyState = state;
    }
    DWORD written = 0;
    ::WriteConsoleInputW(in, records, 2, &written);
  }
  // A program that took one of them for its key has ended, and left the
  // rest unread.
  for (int wait = 0; wait < 100; ++wait) {
    DWORD unread = 0;
    if (::GetNumberOfConsoleInputEvents(in, &unread) != 0 && unread == 0) {
      return ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT ? 0 : 1;
    }
    ::Sleep(100);
  }
  return 1;
}

// The buffer's rows down to the cursor's, each without its trailing
// spaces, in UTF-8.
void write_buffer(const char* file) {
  const HANDLE out = console(L"CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(out, &info);
  std::ofstream rows(file, std::ios::binary);
  for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
    row.erase(row.find_last_not_of(L' ') + 1);
    std::string utf8(row.size() * 3, '\0');
    utf8.resize(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, row.data(), static_cast<int>(row.size()),
                                                                utf8.data(), static_cast<int>(utf8.size()), nullptr,
                                                                nullptr)));
    rows << utf8 << '\n';
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"--alone") return press_alone(argv[2]);
  SHORT width = 0;
  if (argc >= 4 && std::wstring(argv[1]) == L"--width") {
    width = static_cast<SHORT>(std::wcstol(argv[2], nullptr, 10));
    argc -= 2;
    argv += 2;
  }
  if (argc != 2 && argc != 3) return 2;
  ::SetConsoleCtrlHandler(ignore, TRUE);
  if (width > 0) {
    const HANDLE out = console(L"CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(out, &info);
    if (::SetConsoleScreenBufferSize(out, COORD{width, info.dwSize.Y}) == 0) return 4;
    say("probe: above the prompt");
  }
  if (argc == 3) type_keys(argv[2]);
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
  const std::string left = keys_left();
  if (width > 0) write_buffer("buffer.txt");
  char ended[64];
  std::snprintf(ended, sizeof ended, "probe: status %lx", status);
  say(ended);
  say("probe: keys left: [" + left + "]");
  say(before == after ? "probe: console as it was" : "probe: console changed: " + before + " -> " + after);
  return 0;
}
