// The file operations on Win32 handles. Names are UTF-8 inside the program
// and go to the wide file API as UTF-16; a name that is not valid UTF-8
// names no file.
#include <windows.h>

#include <optional>
#include <string>

#include "dialogue/files.h"

namespace dialogue::files {
namespace {

std::optional<std::wstring> wide(std::string_view name) {
  if (name.empty()) return std::wstring();
  const int size = static_cast<int>(name.size());
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring result(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, result.data(), length);
  // A name holds no NUL: one would cut it short.
  if (result.find(L'\0') != std::wstring::npos) return std::nullopt;
  return result;
}

HANDLE handle(const File& file) { return reinterpret_cast<HANDLE>(file.handle()); }

File from(HANDLE opened) {
  if (opened == INVALID_HANDLE_VALUE) return File();
  return File(reinterpret_cast<File::Handle>(opened));
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens the name to look at it, not to read or write it; a folder opens too.
File open_to_query(std::string_view name, DWORD flags = 0) {
  const auto path = wide(name);
  if (!path || path->empty()) return File();
  return from(::CreateFileW(path->c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags,
                            nullptr));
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
  if (!path || path->empty()) return File();
  // Without backup semantics a folder does not open: it is no input.
  return from(::CreateFileW(path->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
}

File open_for_writing(std::string_view name) {
  const auto path = wide(name);
  if (!path || path->empty()) return File();
  return from(::CreateFileW(path->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool same_file(std::string_view first, std::string_view second) {
  const File a = open_to_query(first);
  const File b = open_to_query(second);
  BY_HANDLE_FILE_INFORMATION info_a{};
  BY_HANDLE_FILE_INFORMATION info_b{};
  // Another spelling, a short name or a hard link: one volume, one index.
  return a.is_open() && b.is_open() && ::GetFileInformationByHandle(handle(a), &info_a) != 0 &&
         ::GetFileInformationByHandle(handle(b), &info_b) != 0 &&
         info_a.dwVolumeSerialNumber == info_b.dwVolumeSerialNumber &&
         info_a.nFileIndexHigh == info_b.nFileIndexHigh && info_a.nFileIndexLow == info_b.nFileIndexLow;
}

std::optional<std::uint64_t> known_size(const File& file) {
  LARGE_INTEGER size{};
  if (::GetFileType(handle(file)) != FILE_TYPE_DISK || ::GetFileSizeEx(handle(file), &size) == 0 ||
      size.QuadPart <= 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<std::size_t> read_up_to(const File& file, std::span<std::uint8_t> buffer) {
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

void discard_output(std::string_view name) {
  const auto path = wide(name);
  if (!path || path->empty()) return;
  bool is_link = false;
  {
    // Only a file on a disk goes; a device such as NUL stays.
    const File link = open_to_query(name, FILE_FLAG_OPEN_REPARSE_POINT);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!link.is_open() || ::GetFileType(handle(link)) != FILE_TYPE_DISK ||
        ::GetFileInformationByHandle(handle(link), &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return;
    }
    is_link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }  // closed: Windows removes no open file
  if (!is_link) {
    ::DeleteFileW(path->c_str());
    return;
  }
  // What a link leads to is emptied; the link stays.
  const File target = from(::CreateFileW(path->c_str(), GENERIC_WRITE, kShareAll, nullptr, TRUNCATE_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
}

}  // namespace dialogue::files
