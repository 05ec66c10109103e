// The Windows console: key events from ReadConsoleInputW, the drawing's
// operations carried out through the console API, UTF-8 code pages, and a
// control handler that puts every mode and code page back however the run
// ends. A console on standard input is read in UTF-16, whatever its code
// pages; other input is piped, exactly as on POSIX systems.
//
// The drawing's operations are console calls rather than the console's
// virtual-terminal sequences: the console API places the cursor exactly on
// every console, Windows 10's, older ones and wine's, where the
// virtual-terminal moves near the right margin go astray.
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialogue/console/any_key_windows.h"
#include "dialogue/console/console.h"
#include "dialogue/console/edit_loop.h"
#include "dialogue/console/key_events_windows.h"
#include "dialogue/console/line_input.h"
#include "dialogue/files/utf16_windows.h"
#include "dialogue/files/files.h"

namespace dialogue::console {
namespace {

using lineeditor::Drawing;
using lineeditor::DrawKind;
using lineeditor::Key;
using lineeditor::KeyKind;
using lineeditor::CursorPlace;
using lineeditor::ScreenSize;

// The status Windows gives a process that Ctrl-C ends.
constexpr UINT kEndedByControlC = 0xC000013A;

HANDLE input_handle() { return ::GetStdHandle(STD_INPUT_HANDLE); }
HANDLE output_handle() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

// Whether piped standard input is a file on a disk: one read ahead in is
// set back at the end of the run, and any other is read a byte at a time,
// so that a program after this one on the same input gets the lines after
// this one's answers.
bool input_is_disk_file() {
  static const bool disk = ::GetFileType(input_handle()) == FILE_TYPE_DISK;
  return disk;
}

long read_input(std::uint8_t* into, std::size_t size) {
  if (!input_is_disk_file()) size = 1;
  DWORD got = 0;
  if (::ReadFile(input_handle(), into, static_cast<DWORD>(size), &got, nullptr) == 0) {
    // The writer of a pipe has gone, or a named pipe's server let it go:
    // the end of input; any other error fails the answer.
    const DWORD error = ::GetLastError();
    return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ? 0 : -1;
  }
  return static_cast<long>(got);
}

// The first bytes of a disk file read from past its start. A read at an
// offset moves the file pointer of a handle that is not overlapped, as
// standard input's is, so the pointer is set back to where it was.
long read_input_start(std::uint8_t* into, std::size_t size) {
  const HANDLE handle = input_handle();
  LARGE_INTEGER at{};
  if (!input_is_disk_file() || ::SetFilePointerEx(handle, LARGE_INTEGER{}, &at, FILE_CURRENT) == 0 ||
      at.QuadPart <= 0) {
    return -1;
  }
  OVERLAPPED start{};  // at offset 0
  DWORD got = 0;
  const bool read = ::ReadFile(handle, into, static_cast<DWORD>(size), &got, &start) != 0;
  ::SetFilePointerEx(handle, at, nullptr, FILE_BEGIN);
  return read ? static_cast<long>(got) : -1;
}

constinit InputBuffer input(read_input, read_input_start);

// --- What the program changes, and putting it back -------------------------

// The console's modes and code pages as the program found them. The
// control handler runs on a thread of its own and may come at any moment:
// a flag, once set, stays set, since putting a mode back twice does no harm
// and a flag cleared before the mode is back would lose it.
struct Saved {
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  UINT input_code_page = 0;
  UINT output_code_page = 0;
  volatile LONG modes_changed = 0;
  volatile LONG code_pages_changed = 0;
};
Saved saved;

void restore_modes() {
  if (::InterlockedCompareExchange(&saved.modes_changed, 1, 1) != 0) {
    ::SetConsoleMode(input_handle(), saved.input_mode);
    ::SetConsoleMode(output_handle(), saved.output_mode);
  }
}

void restore_code_pages() {
  if (::InterlockedCompareExchange(&saved.code_pages_changed, 1, 1) != 0) {
    ::SetConsoleCP(saved.input_code_page);
    ::SetConsoleOutputCP(saved.output_code_page);
  }
}

// The run's status once its last line is out, while the window waits for a
// key; -1 before.
volatile LONG ended_with = -1;

BOOL WINAPI on_control(DWORD event) {
  restore_modes();
  restore_code_pages();
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      // After the run's end the run's status stands.
      const LONG status = ::InterlockedCompareExchange(&ended_with, -1, -1);
      ::ExitProcess(status >= 0 ? static_cast<UINT>(status) : kEndedByControlC);
    }
    default:
      return FALSE;
  }
}

// Shows the program's UTF-8 as itself on a console, once.
void use_utf8_console() {
  static bool done = false;
  if (done) return;
  done = true;
  saved.input_code_page = ::GetConsoleCP();
  saved.output_code_page = ::GetConsoleOutputCP();
  ::InterlockedExchange(&saved.code_pages_changed, 1);
  ::SetConsoleCP(CP_UTF8);
  ::SetConsoleOutputCP(CP_UTF8);
}

// Raw key events in, and the drawing's text broken into rows by the
// console's autowrap, as one line that a console reflowing on a resize
// takes along whole; false on a console that refuses these modes. The
// modes found are those at the first entry: entered again without the
// modes put back in between, the console's modes are the program's own.
bool enter_key_mode() {
  if (::InterlockedCompareExchange(&saved.modes_changed, 1, 1) == 0) {
    if (::GetConsoleMode(input_handle(), &saved.input_mode) == 0 ||
        ::GetConsoleMode(output_handle(), &saved.output_mode) == 0) {
      return false;
    }
    ::InterlockedExchange(&saved.modes_changed, 1);
  }
  // Ctrl-C stays a signal to the control handler; mouse selection stays.
  const DWORD keys = ENABLE_WINDOW_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS |
                     (saved.input_mode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE));
  const DWORD drawing = saved.output_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
  if (::SetConsoleMode(input_handle(), keys) == 0 || ::SetConsoleMode(output_handle(), drawing) == 0) {
    restore_modes();
    return false;
  }
  return true;
}

// The columns are the buffer's, where the console wraps its text, however
// wide the window that shows part of it (a buffer wider than its window is
// set in the console's Properties, by PowerShell or on the legacy
// console); the rows are the window's, the rows the drawing can reach.
ScreenSize screen_size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(output_handle(), &info) == 0) return {};
  const auto columns = static_cast<std::size_t>(info.dwSize.X);
  const auto rows = static_cast<std::size_t>(info.srWindow.Bottom - info.srWindow.Top + 1);
  return {columns > 0 ? columns : 80, rows};
}

// Where the cursor is, its row counted from the window's top, as the
// console gives it at any time.
std::optional<CursorPlace> cursor_place() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(output_handle(), &info) == 0 || info.dwCursorPosition.Y < info.srWindow.Top) {
    return std::nullopt;
  }
  return CursorPlace{static_cast<std::size_t>(info.dwCursorPosition.Y - info.srWindow.Top),
                     static_cast<std::size_t>(info.dwCursorPosition.X)};
}

// --- Drawing ---------------------------------------------------------------

// Carries out a drawing through the console API.
void draw(const Drawing& drawing) {
  const HANDLE out = output_handle();
  const auto write = [out](std::string_view utf8) {
    const std::wstring text = utf16_of(utf8).value_or(std::wstring());
    DWORD written = 0;
    if (!text.empty()) ::WriteConsoleW(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  };
  for (const lineeditor::DrawOp& op : drawing) {
    if (op.kind == DrawKind::NewLine) {
      write("\r\n");
      continue;
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(out, &info);
    COORD at = info.dwCursorPosition;
    const auto count = static_cast<std::size_t>(op.count);
    if (op.kind == DrawKind::Text) {
      // A console scrolls as soon as the last cell of its buffer is
      // written, where a terminal waits for the next character: a text that
      // ends there has its last character put in place without moving the
      // cursor, which then stays on it.
      std::size_t last = op.text.size();
      while (last > 0 && (static_cast<unsigned char>(op.text[last - 1]) & 0xC0) == 0x80) --last;
      if (last > 0) --last;
      write(std::string_view(op.text).substr(0, last));
      const std::wstring final_character = utf16_of(std::string_view(op.text).substr(last)).value_or(std::wstring());
      CONSOLE_SCREEN_BUFFER_INFO before_last{};
      ::GetConsoleScreenBufferInfo(out, &before_last);
      const std::size_t final_columns = lineeditor::char_columns(op.text, last, op.text.size() - last);
      const COORD cursor = before_last.dwCursorPosition;
      if (!final_character.empty() && cursor.Y == before_last.dwSize.Y - 1 &&
          static_cast<std::size_t>(cursor.X) + std::max<std::size_t>(final_columns, 1) ==
              static_cast<std::size_t>(before_last.dwSize.X)) {
        DWORD done = 0;
        ::WriteConsoleOutputCharacterW(out, final_character.data(), static_cast<DWORD>(final_character.size()), cursor,
                                       &done);
        ::SetConsoleCursorPosition(out, COORD{static_cast<SHORT>(before_last.dwSize.X - 1), cursor.Y});
        continue;
      }
      write(std::string_view(op.text).substr(last));
      // A console that moves the cursor to the next row as soon as the
      // margin's column is written has it back on that character, as a
      // terminal keeps it until the next character comes.
      CONSOLE_SCREEN_BUFFER_INFO after{};
      ::GetConsoleScreenBufferInfo(out, &after);
      if (!op.text.empty() && after.dwCursorPosition.X == 0 && after.dwCursorPosition.Y > 0) {
        ::SetConsoleCursorPosition(out, COORD{static_cast<SHORT>(after.dwSize.X - 1),
                                              static_cast<SHORT>(after.dwCursorPosition.Y - 1)});
      }
    } else if (op.kind == DrawKind::EraseRow || op.kind == DrawKind::EraseBelow) {
      // Below: every row down to the window's last.
      const bool below = op.kind == DrawKind::EraseBelow;
      const DWORD rows_below =
          below && info.srWindow.Bottom > at.Y ? static_cast<DWORD>(info.srWindow.Bottom - at.Y) : 0;
      const DWORD cells = static_cast<DWORD>(info.dwSize.X - at.X) + rows_below * static_cast<DWORD>(info.dwSize.X);
      DWORD done = 0;
      ::FillConsoleOutputCharacterW(out, L' ', cells, at, &done);
      ::FillConsoleOutputAttribute(out, info.wAttributes, cells, at, &done);
    } else if (op.kind == DrawKind::ToRow) {
      const std::size_t bottom = static_cast<std::size_t>(info.srWindow.Bottom);
      at.Y = static_cast<SHORT>(std::min(static_cast<std::size_t>(info.srWindow.Top) + count, bottom));
      at.X = 0;
      ::SetConsoleCursorPosition(out, at);
    } else if (op.kind == DrawKind::Up) {
      at.Y = static_cast<SHORT>(static_cast<std::size_t>(at.Y) > count ? at.Y - static_cast<SHORT>(count) : 0);
      ::SetConsoleCursorPosition(out, at);
    } else if (op.kind == DrawKind::Left) {
      at.X = static_cast<SHORT>(static_cast<std::size_t>(at.X) > count ? at.X - static_cast<SHORT>(count) : 0);
      ::SetConsoleCursorPosition(out, at);
    } else if (op.kind == DrawKind::Down) {
      const std::size_t bottom = static_cast<std::size_t>(info.dwSize.Y) - 1;
      at.Y = static_cast<SHORT>(std::min(static_cast<std::size_t>(at.Y) + count, bottom));
      ::SetConsoleCursorPosition(out, at);
    } else {
      at.X = static_cast<SHORT>(std::min<std::size_t>(count, static_cast<std::size_t>(info.dwSize.X) - 1));
      ::SetConsoleCursorPosition(out, at);
    }
  }
}

// --- Keys ------------------------------------------------------------------

// Whether a record is an Enter pressed: the program reads no record past
// the one that ends its last answer.
bool is_enter(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  return record.Event.KeyEvent.wVirtualKeyCode == VK_RETURN || record.Event.KeyEvent.uChar.UnicodeChar == L'\n';
}

// The console as the edit loop sees it: its key and resize events, and the
// cursor's place, which the console tells at once.
class EditingConsole final : public EditConsole {
 public:
  Clock::time_point now() const override { return Clock::now(); }
  ConsoleEvent next(std::optional<Clock::time_point> deadline) override;
  void draw(const Drawing& drawing) override { console::draw(drawing); }
  ScreenSize size() override { return screen_size(); }
  void ask_cursor() override {
    std::vector<Key> reply;
    if (const auto place = cursor_place()) reply.push_back(Key{KeyKind::CursorReport, 0, place->row, place->column});
    reply.push_back(Key{KeyKind::StatusReport});
    events_.emplace_back(ConsoleEvent::Kind::Keys, std::move(reply));
  }
  // The console has reflowed its rows by the time it tells of a resize:
  // nothing is left to settle.
  Clock::duration settle_time() const override { return Clock::duration::zero(); }
  void leave_raw() override { restore_modes(); }
  void enter_raw() override { enter_key_mode(); }
  // Ctrl-C and the window's closing are the control handler's: no stop or
  // signal comes here.
  void stop() override {}
  [[noreturn]] void end_by(int) override { ::ExitProcess(kEndedByControlC); }

 private:
  std::deque<ConsoleEvent> events_;  // read and not yet given
  lineeditor::Utf16Decoder encoder_;
};

ConsoleEvent EditingConsole::next(std::optional<Clock::time_point> deadline) {
  while (events_.empty()) {
    DWORD wait = INFINITE;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now()).count();
      wait = static_cast<DWORD>(std::max<long long>(0, left));
    }
    const DWORD waited = ::WaitForSingleObject(input_handle(), wait);
    if (waited == WAIT_TIMEOUT) return {ConsoleEvent::Kind::Timeout};
    if (waited != WAIT_OBJECT_0) return {ConsoleEvent::Kind::HangUp};
    // The records up to an Enter's: the rest stay in the console's input,
    // for the next answer, or for the shell after the last.
    std::array<INPUT_RECORD, 128> records{};
    DWORD count = 0;
    if (::PeekConsoleInputW(input_handle(), records.data(), static_cast<DWORD>(records.size()), &count) == 0) {
      return {ConsoleEvent::Kind::HangUp};
    }
    DWORD wanted = count;
    for (DWORD i = 0; i < count; ++i) {
      if (is_enter(records[i])) {
        wanted = i + 1;
        break;
      }
    }
    if (wanted == 0) continue;
    if (::ReadConsoleInputW(input_handle(), records.data(), wanted, &count) == 0) return {ConsoleEvent::Kind::HangUp};
    std::vector<Key> keys;
    for (DWORD i = 0; i < count; ++i) {
      if (records[i].EventType == KEY_EVENT) add_keys(records[i].Event.KeyEvent, encoder_, keys);
      if (records[i].EventType != WINDOW_BUFFER_SIZE_EVENT) continue;
      if (!keys.empty()) events_.emplace_back(ConsoleEvent::Kind::Keys, std::exchange(keys, {}));
      events_.emplace_back(ConsoleEvent::Kind::Resize);
    }
    if (!keys.empty()) events_.emplace_back(ConsoleEvent::Kind::Keys, std::move(keys));
  }
  ConsoleEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

// The answers edited at the console, from one to the next.
AnswerEditor& answer_editor() {
  static EditingConsole console;
  static AnswerEditor editor(console);
  return editor;
}

// The console's own line input, in UTF-16 and turned into UTF-8: a failed
// read, or one that gives nothing, is a failure.
long read_console_units(std::uint8_t* into, std::size_t size) {
  static lineeditor::Utf16Decoder encoder;
  // A unit gives at most 4 bytes: a low surrogate completes its pair.
  std::array<wchar_t, 512> units{};
  const auto wanted = static_cast<DWORD>(std::min(units.size(), size / 4));
  std::size_t got = 0;
  // A read of only the first half of a pair gives no byte yet: read on.
  while (got == 0) {
    DWORD count = 0;
    if (::ReadConsoleW(input_handle(), units.data(), wanted, &count, nullptr) == 0 || count == 0) return -1;
    for (DWORD i = 0; i < count; ++i) {
      for (const char byte : encoder.take(units[i])) into[got++] = static_cast<std::uint8_t>(byte);
    }
  }
  return static_cast<long>(got);
}

constinit InputBuffer console_lines(read_console_units);

// The OEM code page of the system's locale: GetOEMCP tells the process's
// own, which the manifest makes UTF-8.
UINT system_oem_code_page() {
  DWORD code_page = 0;
  const int got = ::GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTCODEPAGE | LOCALE_RETURN_NUMBER,
                                   reinterpret_cast<LPWSTR>(&code_page), sizeof code_page / sizeof(wchar_t));
  return got > 0 && code_page != 0 ? code_page : ::GetOEMCP();
}

// The code page that piped bytes which are no UTF-8 are read in: the
// console's input code page as the program found it, as cmd's echo writes
// a name into a file, or the system's OEM code page without a console.
UINT piped_code_page() {
  const UINT code_page = ::InterlockedCompareExchange(&saved.code_pages_changed, 1, 1) != 0 ? saved.input_code_page
                                                                                            : ::GetConsoleCP();
  return code_page != 0 ? code_page : system_oem_code_page();
}

// A piped line as UTF-8: as it is when it is valid UTF-8, else read in
// the piped code page.
std::string piped_utf8(std::string bytes) {
  const int size = static_cast<int>(bytes.size());
  if (size == 0 || ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0) > 0) {
    return bytes;
  }
  const UINT code_page = piped_code_page();
  const int units = ::MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  if (units <= 0) return bytes;
  std::wstring text(static_cast<std::size_t>(units), L'\0');
  ::MultiByteToWideChar(code_page, 0, bytes.data(), size, text.data(), units);
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), units, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

// Whether a write to standard output failed.
bool output_lost = false;

// Writes a text on the console itself, wherever standard output goes.
void show_on_console(std::string_view utf8) {
  const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  const std::wstring text = utf16_of(utf8).value_or(std::wstring());
  DWORD written = 0;
  if (!text.empty()) ::WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(console);
}

}  // namespace

void write_out(std::string_view bytes) {
  // Nowhere to show it: the run goes on.
  if (!files::write_all(reinterpret_cast<files::File::Handle>(output_handle()), bytes)) output_lost = true;
}

bool output_failed() { return output_lost; }

void prepare() {
  // A drive without its disk fails the open instead of asking in a window.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // Ctrl-C ends the run with the same status wherever standard output goes.
  ::SetConsoleCtrlHandler(on_control, TRUE);
}

// The console's modes are put back after each answer.
void end_answers() {}

namespace {

// While interruptions are held: the Ctrl-C or Ctrl-Break that came, and an
// event set once they are released.
volatile LONG held_control = 0;
HANDLE released = nullptr;

// Called before on_control, on a thread of the system's. A Ctrl-C or
// Ctrl-Break is kept for the release; closing the console, logging off
// or shutting down ends the process once this returns, so it returns only
// once released, within the seconds the system waits.
BOOL WINAPI hold_control(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    ::InterlockedExchange(&held_control, 1);
    return TRUE;
  }
  ::WaitForSingleObject(released, INFINITE);
  return FALSE;
}

}  // namespace

void hold_interruptions() {
  released = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (released != nullptr) ::SetConsoleCtrlHandler(hold_control, TRUE);
}

void release_interruptions() {
  if (released == nullptr) return;
  ::SetEvent(released);
  ::SetConsoleCtrlHandler(hold_control, FALSE);
  // A held Ctrl-C ends the run as it would have.
  if (::InterlockedCompareExchange(&held_control, 0, 0) != 0) on_control(CTRL_C_EVENT);
}

void restore() {
  restore_modes();
  restore_code_pages();
  // A file read ahead in is set back to the byte after the last answer's
  // line.
  if (input.unread() > 0 && input_is_disk_file()) {
    LARGE_INTEGER back{};
    back.QuadPart = -static_cast<LONGLONG>(input.unread());
    ::SetFilePointerEx(input_handle(), back, nullptr, FILE_CURRENT);
  }
}

void keep_window_open(int status) {
  ::InterlockedExchange(&ended_with, status);
  // Only this process uses the console: it was made for it, and closes
  // with it. With standard input or output elsewhere, nobody reads it.
  DWORD processes[2] = {};
  if (::GetConsoleProcessList(processes, 2) != 1 || !is_console(input_handle()) || !is_console(output_handle())) {
    return;
  }
  write_out("Press any key to close this window.\r\n");
  ::FlushConsoleInputBuffer(input_handle());
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    if (::ReadConsoleInputW(input_handle(), &record, 1, &count) == 0 || count == 0) return;
    if (record.EventType == KEY_EVENT && types_or_acts(record.Event.KeyEvent)) return;
  }
}

Answer read_answer(std::string_view prompt) {
  const bool console_out = is_console(output_handle());
  if (console_out) use_utf8_console();
  if (is_console(input_handle())) {
    if (console_out && enter_key_mode()) {
      Answer answer = answer_editor().edit(prompt);
      // The console's modes are put back after each answer.
      restore_modes();
      return answer;
    }
    // The console's own line input, where key events cannot be had or
    // standard output is no console: the console echoes and edits, and the
    // answer is echoed on a standard output elsewhere, whose prompt shows
    // on the console too.
    if (!console_out) show_on_console(prompt);
    return read_line_answer(prompt, console_lines, nullptr, !console_out);
  }
  return read_line_answer(prompt, input, piped_utf8);
}

}  // namespace dialogue::console
