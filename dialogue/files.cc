/*
 * Wraps POSIX descriptors for a conversion's input and output. A File owns one descriptor, and the
 * size, read and write functions borrow it without closing it. Opening reports failure as a File
 * that is not open. same_file and discard_output work from names instead, so they see whatever the
 * name leads to at that moment.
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

}  // namespace

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

File::~File() { close(); }

bool File::close() {
  if (fd_ < 0) return true;
  const int result = ::close(fd_);
  // Forgotten even when closing fails, so the destructor cannot close a number the system has
  // since reused.
  fd_ = -1;
  return result == 0;
}

File open_for_reading(std::string_view name) {
  File file(::open(path(name).c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  // POSIX lets a directory be opened read-only, so only the status tells it apart.
  if (file.is_open() && (::fstat(file.fd(), &status) != 0 || S_ISDIR(status.st_mode))) return File();
  return file;
}

File open_for_writing(std::string_view name) {
  return File(::open(path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
}

bool same_file(std::string_view first, std::string_view second) {
  struct stat a {};
  struct stat b {};
  // Inode numbers repeat across file systems, so the device must match too.
  return ::stat(path(first).c_str(), &a) == 0 && ::stat(path(second).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

std::optional<std::uint64_t> size_of(const File& file) {
  struct stat status {};
  if (::fstat(file.fd(), &status) != 0 || status.st_size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<std::size_t> read_up_to(const File& file, std::span<std::uint8_t> buffer) {
  std::size_t total = 0;
  while (total < buffer.size()) {
    // A pipe may deliver less than asked: reads of 4 and 6 bytes fill a 10-byte buffer.
    const ssize_t got = ::read(file.fd(), buffer.data() + total, buffer.size() - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

bool write_all(const File& file, std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const ssize_t written = ::write(file.fd(), data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure, or the loop might never end.
    if (written <= 0) return false;
    data = data.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

void discard_output(std::string_view name) {
  struct stat status {};
  // lstat does not follow a link, so a link falls to the second branch.
  if (::lstat(path(name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    ::unlink(path(name).c_str());
  } else if (::stat(path(name).c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    ::truncate(path(name).c_str(), 0);
  }
}

}  // namespace dialogue::files
