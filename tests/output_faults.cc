// Started with this library preloaded, a program meets the fault that
// OUTPUT_FAULT names at the output it writes, a file on a disk open for
// writing alone:
//   signal:N:creating  signal N comes as the "Creating" line is printed
//   signal:N:empty     signal N comes as the output is emptied
//   signal:N:write     signal N comes as the font is written
//   signal:N:close     signal N comes as the output is closed
//   close-fails        closing the output fails, as on a network
//   close-fails-replaced  the same, and meanwhile another program puts a
//                         file of its own at the output's name
//   unlinked           the output's name goes once the font is written
//   input-unseen       an input cannot be told from another file, as
//                      through another mount's view of it
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

const char* fault() {
  const char* setting = ::getenv("OUTPUT_FAULT");
  return setting != nullptr ? setting : "";
}

// For signal:N:POINT, the signal when POINT is `point`, else 0.
int signal_at(const char* point) {
  int signal_number = 0;
  char at[16] = {};
  if (::sscanf(fault(), "signal:%d:%15s", &signal_number, at) != 2) return 0;
  return ::strcmp(at, point) == 0 ? signal_number : 0;
}

bool is_fault(const char* name) { return ::strcmp(fault(), name) == 0; }

bool output(int fd) {
  struct stat status {};
  const int flags = ::fcntl(fd, F_GETFL);
  return fd > 2 && flags >= 0 && (flags & O_ACCMODE) == O_WRONLY &&
         next<int (*)(int, struct stat*)>("fstat")(fd, &status) == 0 && S_ISREG(status.st_mode);
}

std::string name_of(int fd) {
  char name[4096] = {};
  const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name - 1);
  return length > 0 ? std::string(name, static_cast<std::size_t>(length)) : std::string();
}

bool closing_failed = false;

template <typename Status>
void hide_identity(int fd, Status* status) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (is_fault("input-unseen") && flags >= 0 && (flags & O_ACCMODE) == O_RDONLY && S_ISREG(status->st_mode)) {
    status->st_ino ^= 0x5A5A5A;
  }
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd == STDOUT_FILENO && ::memmem(bytes, size, "Creating", 8) != nullptr && signal_at("creating") != 0) {
    ::raise(signal_at("creating"));
  }
  if (!output(fd)) return real(fd, bytes, size);
  if (signal_at("write") != 0) ::raise(signal_at("write"));
  const ssize_t written = real(fd, bytes, size);
  if (is_fault("unlinked")) ::unlink(name_of(fd).c_str());
  return written;
}

extern "C" int ftruncate(int fd, off_t length) noexcept {
  static const auto real = next<int (*)(int, off_t)>("ftruncate");
  if (length == 0 && output(fd) && signal_at("empty") != 0) ::raise(signal_at("empty"));
  return real(fd, length);
}

extern "C" int close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  if (!output(fd)) return real(fd);
  if (signal_at("close") != 0) ::raise(signal_at("close"));
  if (closing_failed || (!is_fault("close-fails") && !is_fault("close-fails-replaced"))) return real(fd);
  closing_failed = true;
  const std::string name = name_of(fd);
  real(fd);
  if (is_fault("close-fails-replaced")) {
    const std::string other = name + ".other";
    const int made = ::open(other.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    next<ssize_t (*)(int, const void*, size_t)>("write")(made, "another program's", 17);
    real(made);
    ::rename(other.c_str(), name.c_str());
  }
  errno = EIO;
  return -1;
}

extern "C" int fstat(int fd, struct stat* status) noexcept {
  static const auto real = next<int (*)(int, struct stat*)>("fstat");
  const int result = real(fd, status);
  if (result == 0) hide_identity(fd, status);
  return result;
}

extern "C" int fstat64(int fd, struct stat64* status) noexcept {
  static const auto real = next<int (*)(int, struct stat64*)>("fstat64");
  const int result = real(fd, status);
  if (result == 0) hide_identity(fd, status);
  return result;
}
