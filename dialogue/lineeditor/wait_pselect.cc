#include <sys/select.h>

#include <cerrno>

#include "dialogue/lineeditor/wait.h"

namespace lineeditor::console {

Ready wait_for_input(int fd, const timespec* timeout, const sigset_t* mask) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  const int ready = ::pselect(fd + 1, &readable, nullptr, nullptr, timeout, mask);
  if (ready < 0) return errno == EINTR ? Ready::Signal : Ready::Error;
  // A hang-up shows as readable too: the read that follows tells.
  return ready == 0 ? Ready::Timeout : Ready::Input;
}

}  // namespace lineeditor::console
