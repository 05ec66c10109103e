// The edit loop, one for every console: keys in, drawings out, a resize
// followed at once (during a drag, once it has settled) from where the
// console says its cursor is, and stops, continues and ends acted on
// between keys. Each console gives its events through EditConsole: a
// POSIX terminal in raw mode, with its signals, and the Windows console's
// key events.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/console/console.h"
#include "dialogue/lineeditor/drawing.h"
#include "dialogue/lineeditor/key_decoder.h"
#include "dialogue/lineeditor/screen.h"

namespace dialogue::console {

using Clock = std::chrono::steady_clock;

// How long a reply to the question where the cursor is may take, counted
// from the question, as over a slow link.
inline constexpr Clock::duration kReplyWait = std::chrono::seconds(1);

// How long a reply still unanswered is waited for when the program stops
// or ends by a signal, which acts at once: a terminal at hand answers
// within it, and its reply is then not left for the shell.
inline constexpr Clock::duration kReplyWaitAtStop = std::chrono::milliseconds(200);

// The most resizes in a row that are let settle, counted from the one
// asked about at once that began them; a drag past these is followed where
// it is.
inline constexpr int kMaxSettles = 40;

struct ConsoleEvent {
  enum class Kind {
    Keys,      // keys typed, and the terminal's replies among them
    Resize,    // the console's size changed
    Stop,      // Ctrl-Z, or a signal that stops the program
    Continue,  // continued after a stop that the program did not make
    End,       // a signal that ends the program
    HangUp,    // the console went away, or its input failed
    Timeout,   // nothing came by the deadline
  };

  ConsoleEvent() = default;
  ConsoleEvent(Kind of, std::vector<lineeditor::Key> typed = {}, int ending = 0)  // NOLINT: an event is its kind
      : kind(of), keys(std::move(typed)), signal_number(ending) {}

  Kind kind = Kind::Timeout;
  std::vector<lineeditor::Key> keys;  // for Keys, in the order they came
  int signal_number = 0;              // for End
};

// What the edit loop needs of a console.
class EditConsole {
 public:
  virtual ~EditConsole() = default;

  virtual Clock::time_point now() const = 0;
  // Waits for what comes next, until `deadline` at most (none: as long as
  // it takes). Keys come up to the first Enter: what follows it stays in
  // the console's input until asked for.
  virtual ConsoleEvent next(std::optional<Clock::time_point> deadline) = 0;
  virtual void draw(const lineeditor::Drawing& drawing) = 0;
  virtual lineeditor::ScreenSize size() = 0;
  // Asks where the cursor is. The reply comes among the keys: a cursor
  // position report followed by a device status report, or the status
  // report alone where the console cannot tell.
  virtual void ask_cursor() = 0;
  // How long a resize that follows another within this time is left to
  // settle before it is followed (one alone is followed at once): a
  // terminal multiplexer reflows its rows at once but may tell its program
  // of a size that follows another closely only later, and what is drawn
  // meanwhile at the size told lands on rows of another width.
  virtual Clock::duration settle_time() const = 0;
  // The console's modes back as found, as for a stop, an end or a
  // hang-up; and the editing modes again, as after a continue.
  virtual void leave_raw() = 0;
  virtual void enter_raw() = 0;
  // Stops the program as Ctrl-Z does; returns once it is continued. A
  // signal that ends the program and came while it was stopped ends it
  // there, before the editing modes are entered again.
  virtual void stop() = 0;
  // Ends the program by the signal, as if it had not been caught.
  [[noreturn]] virtual void end_by(int signal_number) = 0;
};

// Edits the answers of a run one after another at one console. Keys typed
// ahead, the questions still unanswered and how the console treats its
// rows carry over from one answer to the next.
class AnswerEditor {
 public:
  explicit AnswerEditor(EditConsole& console) : console_(console) {}

  // Shows the prompt and edits the answer, the prompt and the answer
  // followed by exactly one line break.
  Answer edit(std::string_view prompt);

  // Waits for the replies to questions still unanswered, each until its
  // deadline, so that none is left for whatever reads the console next.
  void await_replies() { await_replies_until(last_deadline_, false); }

 private:
  // Takes the replies out of the keys: a cursor position report followed
  // at once by a device status report answers the oldest question still
  // unanswered, and a report alone outside such a pair is a key, ignored
  // as others are. At a console seen to leave the status question
  // unanswered, a cursor position report alone answers it while a
  // question is unanswered. The keys left stay in `keys`. True when the
  // newest question was answered, with the place it gives, if any, in
  // `reply`.
  bool take_replies(std::vector<lineeditor::Key>& keys, std::optional<lineeditor::CursorPlace>& reply);
  // The newest question's deadline has passed unanswered: the questions
  // still unanswered are forgotten, so that a reply lost costs one follow
  // and not every one after it. A cursor position report alone that came
  // after the newest shows a console that answers the cursor question and
  // not the status one: its place, if so.
  std::optional<lineeditor::CursorPlace> reply_wait_over();
  // Forgets the questions still unanswered, as when editing resumes after
  // a stop: the shell has read their replies meanwhile.
  void forget_questions();
  // Until `deadline` at most; `stopping`: for a stop or an end, which a
  // further stop meanwhile does not repeat.
  void await_replies_until(Clock::time_point deadline, bool stopping);
  void ask();

  // One answer's editing: its events, one method each, over its state.
  class Loop;
  friend class Loop;

  EditConsole& console_;
  std::optional<lineeditor::Reflow> reflow_;
  bool ended_by_cr_ = false;               // an LF right after belongs to the same Enter
  std::deque<lineeditor::Key> carried_;    // keys read and not yet applied
  std::size_t unanswered_ = 0;             // questions asked and not yet answered
  Clock::time_point last_deadline_{};      // the newest question's
  std::optional<lineeditor::Key> report_;  // a cursor position report, its status report still to come
  // A cursor position report that came after the newest question with no
  // status report after it.
  std::optional<lineeditor::CursorPlace> lone_report_;
  bool cursor_only_ = false;  // the console answers the cursor question alone
};

}  // namespace dialogue::console
