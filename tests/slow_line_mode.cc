// Started with this library preloaded, a program that puts its terminal
// back into line mode (ICANON) keeps running only 300 ms later: keys typed
// meanwhile reach the terminal while it is in that mode.
#include <dlfcn.h>
#include <termios.h>
#include <time.h>

extern "C" int tcsetattr(int fd, int when, const struct termios* mode) noexcept {
  using Tcsetattr = int (*)(int, int, const struct termios*);
  static const auto real = reinterpret_cast<Tcsetattr>(::dlsym(RTLD_NEXT, "tcsetattr"));
  const int result = real(fd, when, mode);
  if (mode != nullptr && (mode->c_lflag & ICANON) != 0) {
    const timespec pause{0, 300'000'000};
    ::nanosleep(&pause, nullptr);
  }
  return result;
}
