#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "dialogue/files/files.h"

namespace dialogue::files {

const NameRules kNameRules = kPosixNames;

namespace {

// The file system takes NUL-terminated names.
std::string path(std::string_view name) { return std::string(name); }

int fd(const File& file) { return static_cast<int>(file.handle()); }

int open_retrying(const std::string& name, int flags) {
  for (;;) {
    const int opened = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
    if (opened >= 0 || errno != EINTR) return opened;
  }
}

bool empty_open(const File& file) { return ::ftruncate(fd(file), 0) == 0; }

bool same_status(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

FileIdentity identity_of(const struct stat& status) {
  FileIdentity identity;
  identity.volume = static_cast<std::uint64_t>(status.st_dev);
  const auto index = static_cast<std::uint64_t>(status.st_ino);
  for (std::size_t i = 0; i < sizeof index; ++i) identity.index[i] = static_cast<std::uint8_t>(index >> (8 * i));
  identity.known = true;
  return identity;
}

// Whether the open file is a file on a disk, with its status.
bool regular(const File& file, struct stat& status) {
  return ::fstat(fd(file), &status) == 0 && S_ISREG(status.st_mode);
}

// Removes the plain file `name` names when it is the file the run wrote.
void remove_if_same(const std::string& name, const FileIdentity& identity) {
  struct stat status {};
  if (::lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) && identity_of(status) == identity) {
    ::unlink(name.c_str());
  }
}

}  // namespace

bool File::close() {
  if (handle_ == kNone) return true;
  const int result = ::close(static_cast<int>(handle_));
  handle_ = kNone;
  return result == 0;
}

File open_for_reading(std::string_view name) {
  // Opening a FIFO waits for its writer, as reading it would.
  const int opened = open_retrying(path(name), O_RDONLY);
  if (opened < 0) return File();
  File file(opened);
  struct stat status {};
  if (::fstat(opened, &status) != 0 || S_ISDIR(status.st_mode)) return File();
  return file;
}

namespace {

Output opened_output(int opened, bool created) {
  Output output{File(opened), created, {}};
  struct stat status {};
  if (regular(output.file, status)) output.identity = identity_of(status);
  return output;
}

}  // namespace

Output open_output(std::string_view name) {
  const std::string name_path = path(name);
  // Made new, or opened as it is; a link that leads nowhere yet fails both
  // (O_EXCL does not follow it), and the file it names is made through it.
  // Opening a FIFO waits for its reader, once.
  int opened = open_retrying(name_path, O_WRONLY | O_CREAT | O_EXCL);
  if (opened >= 0) return opened_output(opened, true);
  if (errno != EEXIST) return {};
  opened = open_retrying(name_path, O_WRONLY);
  if (opened >= 0) return opened_output(opened, false);
  if (errno != ENOENT) return {};
  opened = open_retrying(name_path, O_WRONLY | O_CREAT);
  if (opened >= 0) return opened_output(opened, true);
  return {};
}

bool same_file(const File& first, const File& second) {
  struct stat a {};
  struct stat b {};
  return ::fstat(fd(first), &a) == 0 && ::fstat(fd(second), &b) == 0 && same_status(a, b);
}

bool is_standard_output(const File& file) {
  struct stat output {};
  struct stat status {};
  return ::fstat(STDOUT_FILENO, &output) == 0 && S_ISREG(output.st_mode) && ::fstat(fd(file), &status) == 0 &&
         same_status(output, status);
}

bool is_refused_output(const File& file) {
  struct stat status {};
  return ::fstat(fd(file), &status) != 0 || S_ISBLK(status.st_mode);
}

bool can_be_emptied(const File& file) {
  // Cut to the length it has: the same rights as emptying, and no change.
  struct stat status {};
  if (::fstat(fd(file), &status) != 0) return false;
  return !S_ISREG(status.st_mode) || ::ftruncate(fd(file), status.st_size) == 0;
}

bool empty_file(const File& file) {
  struct stat status {};
  if (::fstat(fd(file), &status) != 0) return false;
  return !S_ISREG(status.st_mode) || empty_open(file);
}

void lock_for_writing(const File& file) {
  struct stat status {};
  if (!regular(file, status)) return;
  // Held until the file is closed. A file system without locks fails at
  // once, and the run writes without one, as it would have anyway.
  while (::flock(fd(file), LOCK_EX) != 0 && errno == EINTR) {
  }
}

bool sync(const File& file) {
  struct stat status {};
  if (!regular(file, status)) return true;
  for (;;) {
    if (::fsync(fd(file)) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool has_name(const File& file) {
  struct stat status {};
  return !regular(file, status) || status.st_nlink > 0;
}

std::optional<std::uint64_t> disk_file_size(const File& file) {
  struct stat status {};
  if (::fstat(fd(file), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<std::size_t> read_up_to(const File& file, std::span<std::uint8_t> buffer) {
  std::size_t total = 0;
  while (total < buffer.size()) {
    const ssize_t got = ::read(fd(file), buffer.data() + total, buffer.size() - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

bool write_all(File::Handle handle, std::span<const std::uint8_t> data) {
  const int out = static_cast<int>(handle);
  while (!data.empty()) {
    const ssize_t written = ::write(out, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // An output set not to block is waited for.
      pollfd ready{out, POLLOUT, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (written <= 0) return false;
    data = data.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool close_output(Output& output) {
  // A second handle keeps the file, and its identity, for discard_output.
  const int kept = ::fcntl(fd(output.file), F_DUPFD_CLOEXEC, 0);
  if (output.file.close()) {
    if (kept >= 0) ::close(kept);
    return true;
  }
  if (kept >= 0) output.file = File(kept);
  return false;
}

void discard_output(Output& output, std::string_view name) {
  if (!output.file.is_open()) return;
  struct stat status {};
  const bool on_disk = regular(output.file, status);
  // Emptied even where it stays, as what a link leads to does.
  if (on_disk) empty_open(output.file);
  output.file.close();
  if (!on_disk) return;  // a pipe or a device
  const std::string name_path = path(name);
  struct stat named {};
  if (::lstat(name_path.c_str(), &named) != 0) return;
  if (!S_ISLNK(named.st_mode)) {
    remove_if_same(name_path, output.identity);
  } else if (output.created) {
    // Made through a link: the file it leads to goes, the link stays.
    const std::unique_ptr<char, decltype(&std::free)> target(::realpath(name_path.c_str(), nullptr), &std::free);
    if (target) remove_if_same(target.get(), output.identity);
  }
}

}  // namespace dialogue::files
