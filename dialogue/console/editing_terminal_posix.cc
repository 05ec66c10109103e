#include "dialogue/console/editing_terminal_posix.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <utility>

#include "dialogue/console/terminal_posix.h"

namespace dialogue::console {
namespace {

using lineeditor::Key;
using lineeditor::KeyKind;

// Long enough for the rest of a key's sequence to arrive over a slow link
// or through a terminal multiplexer, short enough that a lone Esc acts at
// once.
constexpr auto kSequenceWait = std::chrono::milliseconds(lineeditor::kSequenceWaitMilliseconds);

// How long a resize is left to settle: a terminal multiplexer may tell of
// a size that follows another closely up to a quarter of a second later.
constexpr auto kSettleWait = std::chrono::milliseconds(300);

// The most keys taken in at once: a long paste is drawn as it comes.
constexpr std::size_t kMaxKeysAtOnce = 4096;

timespec timespec_of(Clock::duration duration) {
  const auto nanoseconds = std::max<long long>(0, std::chrono::nanoseconds(duration).count());
  return timespec{static_cast<time_t>(nanoseconds / 1'000'000'000), static_cast<long>(nanoseconds % 1'000'000'000)};
}

// Whether a byte is there to read now.
bool readable_now() {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0;
}

}  // namespace

EditingTerminal::EditingTerminal(const termios& saved)
    : saved_(saved), signals_(saved), raw_(enter_raw_mode(saved)), in_raw_(raw_) {}

void EditingTerminal::draw(const lineeditor::Drawing& drawing) { write_terminal(terminal_bytes(drawing)); }

lineeditor::ScreenSize EditingTerminal::size() { return screen_size(); }

Clock::duration EditingTerminal::settle_time() const { return kSettleWait; }

void EditingTerminal::ask_cursor() {
  if (raw_) write_terminal(kAskCursor);
  else unasked_.push_back(Key{KeyKind::StatusReport});
}

void EditingTerminal::leave_raw() {
  if (in_raw_) leave_raw_mode(saved_);
  in_raw_ = false;
}

void EditingTerminal::enter_raw() {
  if (raw_) in_raw_ = enter_raw_mode(saved_);
}

bool EditingTerminal::read_keys(std::vector<Key>& keys) {
  // What follows an Enter stays in the terminal, for the next answer, or
  // for the shell after the last. The bytes that come together, as a
  // terminal sends one key's, are read as one key's.
  for (bool first = true; keys.size() < kMaxKeysAtOnce; first = false) {
    if (!first && !readable_now()) return true;
    std::uint8_t byte = 0;
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (got < 0) return false;
    // Readable with nothing to read: gone, or the keys flushed by Ctrl-C.
    if (got == 0) return !(first && terminal_hung_up());
    bool enter = false;
    for (const Key key : decoder_.feed(byte, !first)) {
      keys.push_back(key);
      enter = enter || key.kind == KeyKind::Enter;
    }
    if (enter) return true;
  }
  return true;
}

// The SIGHUP of the same hang-up may come before or after the read tells
// of it: a program not started to ignore it ends by it either way.
ConsoleEvent EditingTerminal::hung_up() {
  signals_.take_pending();
  int signal_number = 0;
  if (signals_.take_caught(signal_number) == SignalGuard::Caught::End) {
    return {ConsoleEvent::Kind::End, {}, signal_number};
  }
  if (signals_.hang_up_ends()) return {ConsoleEvent::Kind::End, {}, SIGHUP};
  return {ConsoleEvent::Kind::HangUp};
}

ConsoleEvent EditingTerminal::next(std::optional<Clock::time_point> deadline) {
  for (;;) {
    int signal_number = 0;
    switch (signals_.take_caught(signal_number)) {
      case SignalGuard::Caught::End:
        return {ConsoleEvent::Kind::End, {}, signal_number};
      case SignalGuard::Caught::Stop:
        return {ConsoleEvent::Kind::Stop};
      case SignalGuard::Caught::Continue:
        return {ConsoleEvent::Kind::Continue};
      case SignalGuard::Caught::Resize:
        return {ConsoleEvent::Kind::Resize};
      case SignalGuard::Caught::None:
        break;
    }
    if (!unasked_.empty()) return {ConsoleEvent::Kind::Keys, std::exchange(unasked_, {})};

    // A sequence begun waits a little for its rest.
    std::optional<Clock::time_point> wake = deadline;
    if (decoder_.pending() && (!wake || sequence_deadline_ < *wake)) wake = sequence_deadline_;
    timespec timeout{};
    if (wake) timeout = timespec_of(*wake - now());
    const int ready = wait_readable(wake ? &timeout : nullptr, signals_.wait_mask());
    if (ready < 0 && errno == EINTR) continue;  // a signal: taken above
    if (ready < 0) return hung_up();
    if (ready == 0) {
      const Clock::time_point at = now();
      if (decoder_.pending() && at >= sequence_deadline_) {
        ConsoleEvent keys{ConsoleEvent::Kind::Keys};
        for (const Key key : decoder_.timeout()) keys.keys.push_back(key);
        if (!keys.keys.empty()) return keys;
      }
      if (deadline && at >= *deadline) return {ConsoleEvent::Kind::Timeout};
      continue;
    }
    ConsoleEvent keys{ConsoleEvent::Kind::Keys};
    if (!read_keys(keys.keys)) return hung_up();
    if (decoder_.pending()) sequence_deadline_ = now() + kSequenceWait;
    if (!keys.keys.empty()) return keys;
  }
}

}  // namespace dialogue::console
