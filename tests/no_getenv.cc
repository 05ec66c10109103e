// Started with this library preloaded, a program that asks for any
// environment variable says so and ends at once.
#include <unistd.h>

#include <cstdlib>

namespace {

[[noreturn]] void refuse() {
  static constexpr char kSaid[] = "\r\ngetenv called\r\n";
  [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, kSaid, sizeof kSaid - 1);
  std::abort();
}

}  // namespace

extern "C" char* getenv(const char*) noexcept { refuse(); }
extern "C" char* secure_getenv(const char*) noexcept { refuse(); }
