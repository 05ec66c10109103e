/*
 * Carries out the file operations on POSIX descriptors, each kept as the handle of a File.
 * Failures come back as return values, and the read and write loops carry on after a signal or a
 * short transfer.
 */
#include "dialogue/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace dialogue::files {
namespace {

// The file system takes NUL-terminated names.
std::string path(std::string_view name) { return std::string(name); }

int fd(const File& file) { return static_cast<int>(file.handle()); }

}  // namespace

bool File::close() {
  if (handle_ == kNone) return true;
  const int result = ::close(static_cast<int>(handle_));
  // Forgotten even when closing fails, so a second call cannot close a descriptor number that has
  // since been reused.
  handle_ = kNone;
  return result == 0;
}

File open_for_reading(std::string_view name) {
  // Opening a FIFO waits for its writer, as reading it would.
  const int opened = ::open(path(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (opened < 0) return File();
  File file(opened);
  struct stat status {};
  // A directory opens for reading without an error and would fail only when read, so it is turned
  // away here.
  if (::fstat(opened, &status) != 0 || S_ISDIR(status.st_mode)) return File();
  return file;
}

File open_for_writing(std::string_view name) {
  return File(::open(path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

bool same_file(std::string_view first, std::string_view second) {
  struct stat a {};
  struct stat b {};
  // stat follows links, so another spelling, a symbolic link or a hard link counts as the same
  // file; a name that does not exist matches nothing.
  return ::stat(path(first).c_str(), &a) == 0 && ::stat(path(second).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

std::optional<std::uint64_t> known_size(const File& file) {
  struct stat status {};
  if (::fstat(fd(file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<std::size_t> read_up_to(const File& file, std::span<std::uint8_t> buffer) {
  std::size_t total = 0;
  while (total < buffer.size()) {
    const ssize_t got = ::read(fd(file), buffer.data() + total, buffer.size() - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    // Zero is the end of input: with a buffer of 10, reads of 4 and 0 give 4, while reads of 4 and
    // 6 fill it.
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

bool write_all(const File& file, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd(file), data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data = data.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

void discard_output(std::string_view name) {
  struct stat status {};
  // lstat sees a link itself, which is no regular file, so the second branch empties what it leads
  // to and keeps the link.
  if (::lstat(path(name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    ::unlink(path(name).c_str());
  } else if (::stat(path(name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    ::truncate(path(name).c_str(), 0);
  }
}

}  // namespace dialogue::files
