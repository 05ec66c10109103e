// The file operations of a conversion, on POSIX file descriptors.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace dialogue::files {

// An open file descriptor, closed when dropped.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Closes now; false when closing reports an error, as a full disk may.
  bool close();

 private:
  int fd_ = -1;
};

// Opens a file for reading; a directory does not count as one.
File open_for_reading(std::string_view name);

// Opens a file for writing from its start, creating it or emptying it.
File open_for_writing(std::string_view name);

// Whether both names lead to the same existing file.
bool same_file(std::string_view first, std::string_view second);

std::optional<std::uint64_t> size_of(const File& file);

// Reads until `buffer` is full or the input ends; the number of bytes read,
// or nothing on an error.
std::optional<std::size_t> read_up_to(const File& file, std::span<std::uint8_t> buffer);

// Writes all of `data`; false on any error.
bool write_all(const File& file, std::span<const std::uint8_t> data);

// Removes what a failed conversion wrote: a plain file goes; what a link
// leads to is emptied; a device or pipe is left as it is.
void discard_output(std::string_view name);

}  // namespace dialogue::files
