// The edit loop: keys in, drawings out, and the signals acted on between
// keys. A resize is followed once it has settled, from where the terminal
// says its cursor is then; keys typed before that are drawn after it.
#include "dialogue/console/edit_posix.h"

#include <cerrno>
#include <ctime>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "dialogue/console/cursor_query_posix.h"
#include "dialogue/lineeditor/edit_session.h"
#include "dialogue/console/signals_posix.h"
#include "dialogue/console/terminal_posix.h"

namespace dialogue::console {
namespace {

using lineeditor::Drawing;
using lineeditor::DrawKind;
using lineeditor::EditSession;
using lineeditor::ScreenSize;

// Long enough for the rest of a key's sequence to arrive over a slow link
// or through a terminal multiplexer, short enough that a lone Esc acts at
// once.
constexpr timespec kSequenceWait{0, lineeditor::kSequenceWaitMilliseconds * 1'000'000};

enum class Wait { Byte, Nothing, Timeout, Signal, HangUp };

// Waits for a key, `briefly` for the rest of an escape sequence. A hang-up
// or a failed read shows as HangUp.
Wait wait_for_byte(InputBuffer& input, bool briefly, const sigset_t* mask) {
  if (!input.empty()) return Wait::Byte;
  const int ready = wait_readable(briefly ? &kSequenceWait : nullptr, mask);
  if (ready < 0) return errno == EINTR ? Wait::Signal : Wait::HangUp;
  if (ready == 0) return Wait::Timeout;
  // A hang-up shows as readable too: the read tells.
  const long got = input.read_some();
  if (got > 0) return Wait::Byte;
  return got < 0 ? Wait::HangUp : Wait::Nothing;
}

void draw(const Drawing& drawing) { write_terminal(terminal_bytes(drawing)); }

// A byte that can only be a character typed, or a part of one.
bool typed_at_end(std::uint8_t byte) { return byte >= 0x20 && byte != 0x7F; }

// How the terminal treats its rows, as its replies have shown: it stays the
// same terminal from one answer to the next.
std::optional<lineeditor::Reflow> terminal_reflow;

// Whether the last answer ended with a CR: an LF right after it belongs to
// the same Enter, as a line pasted from a file with CR LF ends.
bool ended_by_cr = false;

}  // namespace

Answer edit_answer(std::string_view prompt, InputBuffer& input, EditingTerminal& terminal) {
  EditSession session(prompt, terminal_reflow);
  SignalGuard& signals = terminal.signals();
  PendingSignals& pending = pending_signals;
  const bool raw = terminal.raw();
  CursorQuery query(input);
  // Keys are drawn at the size last followed: a resize that has come since
  // is followed at the next wait.
  ScreenSize size = screen_size();
  draw(session.redraw(size));
  bool signalled = false;  // a signal came while a resize settled

  // No reply to a question is left in the terminal's input when the answer
  // ends or the program stops or ends; for a stop or an end the terminal
  // goes back to its mode, and after Enter it stays in raw mode for the
  // next answer.
  const auto settle = [&](bool leave_raw) {
    if (raw) query.await_unanswered();
    if (leave_raw) terminal.leave_raw();
    terminal_reflow = session.reflow();
  };
  for (;;) {
    Wait wait = signalled ? Wait::Signal : wait_for_byte(input, session.awaiting_sequence(), signals.wait_mask());
    signalled = false;
    if (wait == Wait::Nothing) continue;
    if (wait == Wait::HangUp) {
      // The SIGHUP of the same hang-up may have come after the wait: the
      // program then dies by it, as it would have in the wait.
      signals.take_pending();
      if (pending.end != 0) wait = Wait::Signal;
    }
    if (wait == Wait::HangUp) {
      terminal.leave_raw();
      return {session.editor().text(), false, true};
    }
    if (wait == Wait::Signal) {
      // The shell starts a fresh line after a program it ran stops or ends
      // by a signal; the cursor goes to the answer's end for it.
      if (pending.end != 0) {
        draw(session.redraw_at_end(size));
        settle(true);
        signals.end_by(pending.end);
      }
      if (pending.stop != 0) {
        pending.stop = 0;
        draw(session.redraw_at_end(size));
        settle(true);
        signals.stop();
        pending.resume = 1;
      }
      if (pending.resume != 0) {
        // Whoever stopped the program, the shell has had the terminal and
        // set its own mode, and it may have been resized meanwhile: edit
        // on in raw mode at its size now, from the start of a fresh line.
        pending.resume = 0;
        pending.resize = 0;
        terminal.enter_raw();
        size = screen_size();
        session.restart();
        if (raw) {
          if (const auto place = query.ask(); place && place->column != 0) draw({{DrawKind::NewLine}});
        }
        draw(session.redraw(size));
        continue;
      }
      if (pending.resize != 0) {
        // Characters typed at the answer's end are right at any width: they
        // show at once, while the resize settles; other keys wait for the
        // drawing that follows it.
        const auto settling = signals.settle_resize(input.empty());
        if (settling == SignalGuard::Settling::Keys) {
          if (input.read_some() >= 0) {
            std::string typed;
            while (!input.empty() && session.typing_at_end() && typed_at_end(input.peek())) typed += static_cast<char>(input.take());
            if (!typed.empty()) draw(session.type_at_end(typed, screen_size().width));
            signalled = true;
          }
          continue;
        }
        if (settling == SignalGuard::Settling::Signal) {
          signalled = true;
          continue;
        }
        size = screen_size();
        const auto place = raw ? query.ask() : std::nullopt;
        // A resize that came while the terminal was asked makes the reply
        // stale: it settles and is asked again.
        if (SignalGuard::resized_again()) {
          pending.resize = 1;
          signalled = true;
          continue;
        }
        draw(session.follow(size, place));
      }
      continue;
    }

    bool done = false;
    if (wait == Wait::Timeout) session.sequence_timeout();
    // Every key already read is applied before the screen is drawn again.
    while (!done && !input.empty()) {
      const std::uint8_t byte = input.take();
      if (std::exchange(ended_by_cr, false) && byte == '\n') continue;
      done = session.feed(byte);
      ended_by_cr = done && byte == '\r';
    }
    if (session.take_cursor_report()) query.answered();
    if (done) {
      draw(session.finish(size));
      settle(false);
      return {session.editor().text(), false, false};
    }
    draw(session.redraw(size));
  }
}

}  // namespace dialogue::console
