// Started with this library preloaded, a program that puts its terminal
// back into line mode (ICANON) does so only 300 ms later: a shell that
// takes the terminal back meanwhile, as after Ctrl-Z under a script, has
// it first.
#include <dlfcn.h>
#include <termios.h>
#include <time.h>

extern "C" int tcsetattr(int fd, int when, const struct termios* mode) noexcept {
  using Tcsetattr = int (*)(int, int, const struct termios*);
  static const auto real = reinterpret_cast<Tcsetattr>(::dlsym(RTLD_NEXT, "tcsetattr"));
  if (mode != nullptr && (mode->c_lflag & ICANON) != 0) {
    const timespec pause{0, 300'000'000};
    ::nanosleep(&pause, nullptr);
  }
  return real(fd, when, mode);
}
