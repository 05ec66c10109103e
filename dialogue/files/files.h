// The file operations of a run: files_posix.cc on POSIX file descriptors,
// files_windows.cc on Win32 handles. Names are byte strings: on POSIX
// handed to the file system unchanged, on Windows read as UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "dialogue/names.h"

namespace dialogue::files {

// How this platform's paths are spelled.
extern const NameRules kNameRules;

// An open file, closed when dropped.
class File {
 public:
  using Handle = std::intptr_t;
  static constexpr Handle kNone = -1;

  File() = default;
  explicit File(Handle handle) : handle_(handle) {}
  File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = other.handle_;
      other.handle_ = kNone;
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  bool is_open() const { return handle_ != kNone; }
  Handle handle() const { return handle_; }
  // Closes now; false when closing reports an error, as a full disk may.
  bool close();

 private:
  Handle handle_ = kNone;
};

// Opens a file for reading; a folder does not count as one.
File open_for_reading(std::string_view name);

// Which file an open file on a disk is, as the system tells files apart:
// another name of it, a hard link or a link to it, is the same file.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::array<std::uint8_t, 16> index{};
  bool known = false;  // false for a pipe or a device
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct Output {
  File file;
  bool created = false;    // the open made the file: it did not exist before
  FileIdentity identity;   // the file opened, for a file on a disk
};

// Opens a file for writing from its start, creating it when it is missing,
// and leaving what it holds until it is emptied.
Output open_output(std::string_view name);

// Whether both open files are one file.
bool same_file(const File& first, const File& second);

// Whether the file is the file on a disk that standard output writes to,
// where the run's own lines would land inside the font.
bool is_standard_output(const File& file);

// Whether the open output is something no font is written over: on Windows
// anything but a file on a disk or a pipe (a device, a volume, a whole
// disk); on POSIX systems a block device, a disk or a partition.
bool is_refused_output(const File& file);

// Whether a file on a disk lets itself be emptied, asked without emptying
// it; a pipe or a device does.
bool can_be_emptied(const File& file);

// Empties a file on a disk; a pipe or a device is left as it is. False when
// emptying failed.
bool empty_file(const File& file);

// Waits until this run alone holds the file on a disk for writing, as long
// as it is open: another run that asks the same waits for its close. A file
// system that keeps no such locks, a pipe or a device lets it be written
// at once.
void lock_for_writing(const File& file);

// Puts what was written to a file on a disk onto the disk, so that an error
// the system meets writing it back shows here; true for a pipe or a device.
bool sync(const File& file);

// Whether a file on a disk still has a name, in a folder that is still
// there; true for a pipe or a device.
bool has_name(const File& file);

// The size of a file on a disk; nothing for a pipe or a device, whose
// size is not known before it is read.
std::optional<std::uint64_t> disk_file_size(const File& file);

// Reads until `buffer` is full or the input ends; the number of bytes read,
// or nothing on an error. On Windows a device (the console, NUL, AUX) is no
// input and fails; on POSIX systems a FIFO or a character device is read.
std::optional<std::size_t> read_up_to(const File& file, std::span<std::uint8_t> buffer);

// Writes all of `data` to an open file or to a standard stream's handle,
// waiting for one set not to block; false on any other error.
bool write_all(File::Handle handle, std::span<const std::uint8_t> data);
inline bool write_all(const File& file, std::span<const std::uint8_t> data) { return write_all(file.handle(), data); }
inline bool write_all(File::Handle handle, std::string_view text) {
  return write_all(handle, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Closes the output; false when closing reports an error that may have lost
// data, as a file system on a network may. The output then stays open, on a
// second handle taken before, for discard_output.
bool close_output(Output& output);

// Takes back what a failed run did to its open output, closing it: a file
// on a disk that the run created goes, wherever a link led; one that existed
// is emptied, and goes too unless the name is a link to it. A name that no
// longer leads to the very file the run wrote is left alone. A pipe or a
// device is left as it is.
void discard_output(Output& output, std::string_view name);

}  // namespace dialogue::files
