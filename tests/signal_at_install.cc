// Started with this library preloaded, a program that installs a handler
// for SIGTERM gets a SIGTERM at that moment, once: as a signal that comes
// while it sets up its handlers.
#include <dlfcn.h>
#include <signal.h>

extern "C" int sigaction(int signal_number, const struct sigaction* action, struct sigaction* previous) noexcept {
  using Sigaction = int (*)(int, const struct sigaction*, struct sigaction*);
  static const auto real = reinterpret_cast<Sigaction>(::dlsym(RTLD_NEXT, "sigaction"));
  static bool sent = false;
  const int result = real(signal_number, action, previous);
  if (signal_number == SIGTERM && action != nullptr && action->sa_handler != SIG_DFL &&
      action->sa_handler != SIG_IGN && !sent) {
    sent = true;
    ::raise(SIGTERM);
  }
  return result;
}
