// Started with this library preloaded, a program cannot empty a file, as on
// some network and FUSE file systems.
#include <errno.h>
#include <sys/types.h>

extern "C" int ftruncate(int, off_t) noexcept {
  errno = EPERM;
  return -1;
}
extern "C" int ftruncate64(int, off_t) noexcept {
  errno = EPERM;
  return -1;
}
