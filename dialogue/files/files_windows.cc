// The file operations on Win32 handles. Names are UTF-8 inside the program
// and go to the wide file API as UTF-16; a name that is not valid UTF-8
// names no file.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "dialogue/files/files.h"
#include "dialogue/files/utf16_windows.h"

namespace dialogue::files {

const NameRules kNameRules = kWindowsNames;

namespace {

HANDLE handle(const File& file) { return reinterpret_cast<HANDLE>(file.handle()); }

File from(HANDLE opened) {
  if (opened == INVALID_HANDLE_VALUE) return File();
  return File(reinterpret_cast<File::Handle>(opened));
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A named pipe given as a name (\\.\pipe\..., \\host\pipe\...) may only
// identify the user to its server, never act as the user.
constexpr DWORD kOpenFlags = FILE_ATTRIBUTE_NORMAL | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

bool on_disk(const File& file) { return ::GetFileType(handle(file)) == FILE_TYPE_DISK; }

bool empty_from_start(const File& file) {
  LARGE_INTEGER start{};
  return ::SetFilePointerEx(handle(file), start, nullptr, FILE_BEGIN) != 0 && ::SetEndOfFile(handle(file)) != 0;
}

bool is_link(std::string_view name) {
  const auto path = utf16_of(name);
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
  const auto path = utf16_of(name);
  if (!path) return File();
  // Without backup semantics a folder does not open: it is no input.
  return from(::CreateFileW(path->c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, kOpenFlags, nullptr));
}

namespace {

// Which file an open handle is: the volume and the 128-bit file ID where
// the volume gives one (ReFS and Dev Drive reuse 64-bit indexes), else the
// volume and the 64-bit index.
std::optional<FILE_ID_INFO> file_id(const File& file) {
  FILE_ID_INFO id{};
  if (::GetFileInformationByHandleEx(handle(file), FileIdInfo, &id, sizeof id) != 0) return id;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handle(file), &info) == 0) return std::nullopt;
  id.VolumeSerialNumber = info.dwVolumeSerialNumber;
  const ULONGLONG index = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  static_assert(sizeof index <= sizeof id.FileId.Identifier);
  std::memcpy(id.FileId.Identifier, &index, sizeof index);
  return id;
}

bool same_id(const std::optional<FILE_ID_INFO>& a, const std::optional<FILE_ID_INFO>& b) {
  return a && b && a->VolumeSerialNumber == b->VolumeSerialNumber &&
         std::memcmp(a->FileId.Identifier, b->FileId.Identifier, sizeof a->FileId.Identifier) == 0;
}

FileIdentity identity_of(const std::optional<FILE_ID_INFO>& id) {
  FileIdentity identity;
  if (!id) return identity;
  identity.volume = id->VolumeSerialNumber;
  static_assert(sizeof id->FileId.Identifier == sizeof identity.index);
  std::memcpy(identity.index.data(), id->FileId.Identifier, identity.index.size());
  identity.known = true;
  return identity;
}

// Removes the file that `name` leads to, through a link too, when it is
// still the file the run wrote: it goes once no other program holds it
// open. A program that holds it without sharing deletion keeps it.
void remove_if_same(std::string_view name, const FileIdentity& identity) {
  const auto path = utf16_of(name);
  if (!path || !identity.known) return;
  const File file = from(::CreateFileW(path->c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                       OPEN_EXISTING, kOpenFlags, nullptr));
  if (!file.is_open() || identity_of(file_id(file)) != identity) return;
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  ::SetFileInformationByHandle(handle(file), FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

Output open_output(std::string_view name) {
  const auto path = utf16_of(name);
  if (!path) return {};
  // Opened as it is or made new, never emptied here. Unlike CREATE_ALWAYS
  // this also opens an existing hidden file. Writing alone is asked for,
  // and reading and writing are shared, as other programs open a file to
  // write it: a program that holds it open, sharing these two but not
  // deletion, as the C runtime's fopen does, lets it be written, but
  // would refuse an open that asked to delete it.
  const HANDLE opened = ::CreateFileW(path->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, kOpenFlags, nullptr);
  const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
  Output output{from(opened), !existed, {}};
  if (output.file.is_open() && on_disk(output.file)) output.identity = identity_of(file_id(output.file));
  return output;
}

bool same_file(const File& first, const File& second) {
  // Another spelling, a short name or a hard link: one volume, one file ID.
  return same_id(file_id(first), file_id(second));
}

bool is_standard_output(const File& file) {
  HANDLE output = nullptr;
  if (::DuplicateHandle(::GetCurrentProcess(), ::GetStdHandle(STD_OUTPUT_HANDLE), ::GetCurrentProcess(), &output, 0,
                        FALSE, DUPLICATE_SAME_ACCESS) == 0) {
    return false;
  }
  const File standard_output(reinterpret_cast<File::Handle>(output));
  return ::GetFileType(output) == FILE_TYPE_DISK && same_file(standard_output, file);
}

bool is_refused_output(const File& file) {
  const DWORD type = ::GetFileType(handle(file));
  if (type == FILE_TYPE_PIPE) return false;
  if (type != FILE_TYPE_DISK) return true;
  // A folder is no file, and a volume or a whole disk, open as a device,
  // has no name of a file on it.
  FILE_STANDARD_INFO standard{};
  if (::GetFileInformationByHandleEx(handle(file), FileStandardInfo, &standard, sizeof standard) == 0 ||
      standard.Directory) {
    return true;
  }
  struct {
    FILE_NAME_INFO info;
    WCHAR rest[MAX_PATH];
  } name{};
  if (::GetFileInformationByHandleEx(handle(file), FileNameInfo, &name, sizeof name) == 0) {
    return ::GetLastError() != ERROR_MORE_DATA;  // a long name is a name
  }
  return name.info.FileNameLength <= sizeof(WCHAR);  // none, or the root alone
}

bool can_be_emptied(const File& file) {
  if (!on_disk(file)) return true;
  // Ended where it ends: the same rights as emptying, and no change.
  LARGE_INTEGER none{};
  return ::SetFilePointerEx(handle(file), none, nullptr, FILE_END) != 0 && ::SetEndOfFile(handle(file)) != 0 &&
         ::SetFilePointerEx(handle(file), none, nullptr, FILE_BEGIN) != 0;
}

bool empty_file(const File& file) { return !on_disk(file) || empty_from_start(file); }

void lock_for_writing(const File& file) {
  if (!on_disk(file)) return;
  // Every byte a file can have, held until the handle is closed; a file
  // system without locks fails at once, and the run writes without one.
  OVERLAPPED from_start{};
  ::LockFileEx(handle(file), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &from_start);
}

bool sync(const File& file) { return !on_disk(file) || ::FlushFileBuffers(handle(file)) != 0; }

bool has_name(const File& file) {
  if (!on_disk(file)) return true;
  FILE_STANDARD_INFO standard{};
  if (::GetFileInformationByHandleEx(handle(file), FileStandardInfo, &standard, sizeof standard) == 0) return true;
  return !standard.DeletePending && standard.NumberOfLinks > 0;
}

std::optional<std::uint64_t> disk_file_size(const File& file) {
  LARGE_INTEGER size{};
  if (!on_disk(file) || ::GetFileSizeEx(handle(file), &size) == 0) return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<std::size_t> read_up_to(const File& file, std::span<std::uint8_t> buffer) {
  // NUL, CON, AUX, COM1 and their like, with or without an extension.
  if (::GetFileType(handle(file)) == FILE_TYPE_CHAR) return std::nullopt;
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

bool write_all(File::Handle out, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD written = 0;
    if (::WriteFile(reinterpret_cast<HANDLE>(out), data.data(), wanted, &written, nullptr) == 0 || written == 0) return false;
    data = data.subspan(written);
  }
  return true;
}

bool close_output(Output& output) {
  // A second handle keeps the file, and its identity, for discard_output.
  HANDLE kept = nullptr;
  const bool duplicated = ::DuplicateHandle(::GetCurrentProcess(), handle(output.file), ::GetCurrentProcess(), &kept,
                                            0, FALSE, DUPLICATE_SAME_ACCESS) != 0;
  if (output.file.close()) {
    if (duplicated) ::CloseHandle(kept);
    return true;
  }
  if (duplicated) output.file = File(reinterpret_cast<File::Handle>(kept));
  return false;
}

void discard_output(Output& output, std::string_view name) {
  if (!output.file.is_open()) return;
  if (!on_disk(output.file)) {
    output.file.close();
    return;
  }
  empty_from_start(output.file);
  // What a link led to stays, emptied, unless the run made it. The output
  // was opened without the right to delete it: it goes by its name once
  // closed, if that still leads to it.
  const bool goes = output.created || !is_link(name);
  output.file.close();
  if (goes) remove_if_same(name, output.identity);
}

}  // namespace dialogue::files
