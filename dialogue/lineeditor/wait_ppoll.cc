#include <poll.h>

#include <cerrno>

#include "dialogue/lineeditor/wait.h"

namespace lineeditor::console {

Ready wait_for_input(int fd, const timespec* timeout, const sigset_t* mask) {
  pollfd poll_fd{fd, POLLIN, 0};
  const int ready = ::ppoll(&poll_fd, 1, timeout, mask);
  if (ready < 0) return errno == EINTR ? Ready::Signal : Ready::Error;
  // A hang-up shows as readable too: the read that follows tells.
  return ready == 0 ? Ready::Timeout : Ready::Input;
}

}  // namespace lineeditor::console
