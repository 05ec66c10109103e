// The file operations on Win32 handles. Names are UTF-8 inside the program
// and go to the wide file API as UTF-16; a name that is not valid UTF-8
// names no file.
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "dialogue/files.h"

namespace dialogue::files {

const NameRules kNameRules = kWindowsNames;

namespace {

std::optional<std::wstring> wide(std::string_view name) {
  if (name.empty()) return std::nullopt;
  const int size = static_cast<int>(name.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, result.data(), length);
  return result;
}

HANDLE handle(const File& file) { return reinterpret_cast<HANDLE>(file.handle()); }

File from(HANDLE opened) {
  if (opened == INVALID_HANDLE_VALUE) return File();
  return File(reinterpret_cast<File::Handle>(opened));
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool on_disk(const File& file) { return ::GetFileType(handle(file)) == FILE_TYPE_DISK; }

bool empty_from_start(const File& file) {
  LARGE_INTEGER start{};
  return ::SetFilePointerEx(handle(file), start, nullptr, FILE_BEGIN) != 0 && ::SetEndOfFile(handle(file)) != 0;
}

// Marks the open file for removal when its last handle closes: the file
// itself goes, whatever name or link led to it.
void remove_open(const File& file) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  ::SetFileInformationByHandle(handle(file), FileDispositionInfo, &disposition, sizeof disposition);
}

bool is_link(std::string_view name) {
  const auto path = wide(name);
  if (!path) return false;
  const DWORD attributes = ::GetFileAttributesW(path->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

bool File::close() {
  if (handle_ == kNone) return true;
  const BOOL closed = ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
  return closed != 0;
}

File open_for_reading(std::string_view name) {
  const auto path = wide(name);
  if (!path) return File();
  // Without backup semantics a folder does not open: it is no input.
  return from(::CreateFileW(path->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
}

Output open_output(std::string_view name) {
  const auto path = wide(name);
  if (!path) return {};
  // Opened as it is or made new, never emptied here. Unlike CREATE_ALWAYS
  // this also opens an existing hidden file.
  const HANDLE opened = ::CreateFileW(path->c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
  return {from(opened), !existed};
}

bool same_file(const File& first, const File& second) {
  BY_HANDLE_FILE_INFORMATION a{};
  BY_HANDLE_FILE_INFORMATION b{};
  // Another spelling, a short name or a hard link: one volume, one index.
  return ::GetFileInformationByHandle(handle(first), &a) != 0 && ::GetFileInformationByHandle(handle(second), &b) != 0 &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// NUL, CON, AUX, COM1 and their like, with or without an extension.
bool is_refused_device(const File& file) { return ::GetFileType(handle(file)) == FILE_TYPE_CHAR; }

bool empty_file(const File& file) { return !on_disk(file) || empty_from_start(file); }

std::optional<std::uint64_t> disk_file_size(const File& file) {
  LARGE_INTEGER size{};
  if (!on_disk(file) || ::GetFileSizeEx(handle(file), &size) == 0) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<std::size_t> read_up_to(const File& file, std::span<std::uint8_t> buffer) {
  if (is_refused_device(file)) return std::nullopt;
  std::size_t total = 0;
  while (total < buffer.size()) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - total, 1u << 30));
    DWORD got = 0;
    if (::ReadFile(handle(file), buffer.data() + total, wanted, &got, nullptr) == 0) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;  // the writer has gone: the end
      return std::nullopt;
    }
    if (got == 0) break;
    total += got;
  }
  return total;
}

bool write_all(const File& file, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (::WriteFile(handle(file), data.data(), wanted, &written, nullptr) == 0 || written == 0) return false;
    data = data.subspan(written);
  }
  return true;
}

void discard_output(Output& output, std::string_view name) {
  if (!output.file.is_open()) {
    // Its closing failed: it goes by its name, unless that is a link.
    const auto path = wide(name);
    if (path && !is_link(name)) ::DeleteFileW(path->c_str());
    return;
  }
  if (on_disk(output.file)) {
    empty_from_start(output.file);
    // What a link led to stays, emptied, unless the run made it.
    if (output.created || !is_link(name)) remove_open(output.file);
  }
  output.file.close();
}

}  // namespace dialogue::files
