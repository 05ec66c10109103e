// The file operations of a conversion: files_posix.cc on POSIX file
// descriptors, files_windows.cc on Win32 handles. Names are byte strings:
// on POSIX handed to the file system unchanged, on Windows read as UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace dialogue::files {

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

// Opens a file for reading; a directory does not count as one.
File open_for_reading(std::string_view name);

// Opens a file for writing from its start, creating it or emptying it.
File open_for_writing(std::string_view name);

// Whether both names lead to the same existing file.
bool same_file(std::string_view first, std::string_view second);

// The size of a regular file whose size the file system knows; nothing for
// a pipe, a device, or a file that shows a size of 0 and may hold more
// (as the files under /proc do).
std::optional<std::uint64_t> known_size(const File& file);

// Reads until `buffer` is full or the input ends; the number of bytes read,
// or nothing on an error.
std::optional<std::size_t> read_up_to(const File& file, std::span<std::uint8_t> buffer);

// Writes all of `data`; false on any error.
bool write_all(const File& file, std::span<const std::uint8_t> data);

// Removes what a failed conversion wrote, once its file is closed: a plain
// file goes; what a link leads to is emptied; a device or pipe is left as
// it is.
void discard_output(std::string_view name);

}  // namespace dialogue::files
